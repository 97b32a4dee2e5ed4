#include <cstdio>

int main()
{
    std::printf("Ovrin player: nothing to start yet\n");
    return 0;
}
