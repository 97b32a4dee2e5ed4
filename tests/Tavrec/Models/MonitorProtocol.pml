/* The object-lock protocol of one object: attach from the free list, contended entry through the
   record's semaphore, hand-over, and detach with the wait for threads still counted as entering.
   Checked: one owner at a time, an owned record is attached and never on the free list, and no
   thread is left blocked (every run ends). Free-list operations are atomic here (the tagged
   head makes them so); every other step is one shared access, as in the code. */

#define THREADS 2
#define RECORDS 3
#define ROUNDS 2
#define SEM_CAP 2

byte word = 0;              /* 0: no record attached, else record + 1 */
byte owner[RECORDS];        /* 0: free, else thread + 1 */
byte entering[RECORDS];
byte sem[RECORDS];
bool flush[RECORDS];
bool onFreeList[RECORDS];
byte inside = 0;

inline post(r, n)
{
    atomic { sem[r] = (sem[r] + n > SEM_CAP -> SEM_CAP : sem[r] + n) }
}

proctype Worker(byte self)
{
    byte r;
    byte fresh;
    byte round = 0;
    byte n;
    bool waited;
    do
    :: round == ROUNDS -> break
    :: round < ROUNDS ->
retry:
        n = word; /* the word is read once per attempt */
        if
        :: n == 0 ->
            atomic {
                if
                :: onFreeList[0] -> fresh = 0
                :: onFreeList[1] -> fresh = 1
                :: onFreeList[2] -> fresh = 2
                fi;
                onFreeList[fresh] = false
            }
            owner[fresh] = self;
            atomic {
                if
                :: word == 0 -> word = fresh + 1; r = fresh; goto owned
                :: else -> skip
                fi
            }
            owner[fresh] = 0;
            onFreeList[fresh] = true;
            goto retry
        :: n != 0 ->
            r = n - 1;
            entering[r]++;
contended:
            if
            :: word != r + 1 ->
                entering[r]--;
                flush[r] = true;
                goto retry
            :: else ->
                if
                :: atomic { owner[r] == 0 -> owner[r] = self }
                    entering[r]--;
                    goto owned
                :: else -> skip
                fi;
                atomic { sem[r] > 0 -> sem[r]-- };
                goto contended
            fi
        fi;
owned:
        assert(word == r + 1 && owner[r] == self && !onFreeList[r]);
        inside++;
        assert(inside == 1);
        inside--;
        /* Exit */
        if
        :: entering[r] != 0 ->
            owner[r] = 0;
            post(r, 1)
        :: else ->
            atomic { assert(word == r + 1); word = 0 };
            waited = false;
            do
            :: entering[r] != 0 ->
                n = entering[r];
                post(r, n);
                if
                :: atomic { flush[r] -> flush[r] = false }
                :: true -> skip /* the wait's time-out */
                fi;
                waited = true
            :: else -> break
            od;
            if
            :: waited -> flush[r] = false
            :: else -> skip
            fi;
            owner[r] = 0;
            onFreeList[r] = true
        fi;
        round++
    od
}

init
{
    atomic {
        byte i = 0;
        do
        :: i < RECORDS -> onFreeList[i] = true; i++
        :: else -> break
        od;
        run Worker(1);
        run Worker(2)
    }
}
