// The application entry. On this machine the shell runs headless: it starts the engine and exits.

#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

int main()
{
    return RunHeadlessPlayer();
}
