#pragma once
// The loop every server double runs: bind its peer to an ephemeral 127.0.0.1 port, print
// "port <n>", then service the peer and read commands from standard input, line by line, until
// "quit" or the end of the input (the test went away).

#include "Platform/NetKit/NetKitPeer.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline bool DoubleOk()
{
    std::printf("ok\n");
    std::fflush(stdout);
    return true;
}

inline bool DoubleUnknownCommand(const std::string& command)
{
    std::printf("error unknown command %s\n", command.c_str());
    std::fflush(stdout);
    return true;
}

// service() drains the peer; command(line) answers false to end the double.
template <class Service, class Command> int RunDouble(NetKitPeer& peer, Service service, Command command)
{
    if (!peer.Startup(32, 0, "127.0.0.1"))
    {
        std::printf("error cannot bind\n");
        return 1;
    }
    peer.SetMaximumIncomingConnections(32);
    std::printf("port %u\n", unsigned(peer.GetOwnAddress().port));
    DoubleOk();
    std::string pending;
    for (;;)
    {
        service();
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 2) <= 0)
            continue;
        char bytes[1024];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof(bytes));
        if (got <= 0)
            return 0;
        pending.append(bytes, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;)
        {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!command(line))
                return 0;
        }
    }
}
