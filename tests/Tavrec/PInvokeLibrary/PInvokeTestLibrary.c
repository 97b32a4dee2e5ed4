/* Native functions the platform-invoke and delegate tests call: arithmetic, strings both ways,
   structures both ways, by-reference values, and a callback. Strings it returns are malloc'd for
   the caller to free. */

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct TavrecPInvokeLabelled
{
    int32_t value;
    char* label;
};

struct TavrecPInvokePoint
{
    int32_t x;
    int32_t y;
};

int32_t tavrec_pinvoke_add(int32_t a, int32_t b)
{
    return a + b;
}

double tavrec_pinvoke_scale(double value, int32_t factor)
{
    return value * factor;
}

/* A Boolean as the platform passes one: a 4-byte 0 or 1. */
int32_t tavrec_pinvoke_is_even(int32_t value)
{
    return value % 2 == 0;
}

void tavrec_pinvoke_increment(int32_t* value)
{
    ++*value;
}

struct TavrecPInvokePoint tavrec_pinvoke_mirror(struct TavrecPInvokePoint point)
{
    struct TavrecPInvokePoint mirrored = {point.y, point.x};
    return mirrored;
}

/* The number of bytes of a text, -1 for none. */
int32_t tavrec_pinvoke_length(const char* text)
{
    return text != NULL ? (int32_t)strlen(text) : -1;
}

char* tavrec_pinvoke_upper(const char* text)
{
    size_t length = strlen(text);
    char* copy = malloc(length + 1);
    for (size_t i = 0; i <= length; ++i)
        copy[i] = (char)toupper((unsigned char)text[i]);
    return copy;
}

/* The label's length plus the value; then replaces both with the native side's own. */
int32_t tavrec_pinvoke_swap_labelled(struct TavrecPInvokeLabelled* labelled)
{
    int32_t seen = (int32_t)strlen(labelled->label) + labelled->value;
    free(labelled->label);
    labelled->label = strdup("from native");
    labelled->value = -labelled->value;
    return seen;
}

int32_t tavrec_pinvoke_call_twice(int32_t (*callback)(int32_t), int32_t value)
{
    return callback(callback(value));
}
