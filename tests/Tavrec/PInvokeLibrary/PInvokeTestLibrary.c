/* Native functions the platform-invoke tests call: arithmetic, strings both ways, a structure
   both ways, and a callback. Strings it returns are malloc'd for the caller to free. */

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

struct TavrecPInvokeLabelled
{
    int32_t value;
    char* label;
};

int32_t tavrec_pinvoke_add(int32_t a, int32_t b)
{
    return a + b;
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
