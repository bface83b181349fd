// The socket files of message endpoints: naming a socket, clearing away the files of processes
// that died, and removing our own when a termination signal ends the process.
//
// A handle's name in the message folder is only ever given to a socket that already listens
// (the socket is set up under a name of its own and then hard-linked to the handle's name), and
// its owner removes the name before it stops listening. So a name whose connect is refused
// belongs to a process that ended without cleaning up, and is safe to remove. Removals of
// other processes' names happen under a lock on the folder: without it, two starting endpoints
// could both find the same name dead, and the slower one remove what a third had just put
// there.
#pragma once

#include <sys/un.h>

#include <string>

#include "runtime/unique_fd.h"
#include "window_messages.h"

namespace orvane::platform {

using runtime::UniqueFd;

// Fills `addr` for the socket file `path`; false when the path is empty or too long for it.
bool MakeAddress(const std::string& path, sockaddr_un& addr);

// Removes every socket file of ours in `folder` that refuses connections; other entries, and
// sockets that accept or are merely busy, are left alone.
void RemoveStaleEndpoints(const std::string& folder);

// A socket listening with `backlog` under the name of `handle` in `folder`, or an invalid one
// when that name belongs to a live endpoint or another process is setting up the same handle
// at this moment. A name that only a dead process left behind is taken over. Throws
// std::runtime_error when no socket can be made at all (a path too long for a socket address,
// no descriptors left).
UniqueFd ListenAsEndpoint(const std::string& folder, WindowHandle handle, int backlog);

// Has `folder`/`handle` removed if SIGTERM or SIGINT ends this process, as long as the program
// left those signals at their default action (the process then still ends by the signal, after
// the removal). Returns a ticket for ForgetOnTerminationSignal, or -1 when the name could not
// be registered; a name that stays behind is cleared by the next endpoint that starts.
int RemoveOnTerminationSignal(const std::string& folder, WindowHandle handle);

// Withdraws a registration before the name is removed by its owner, so that a late signal
// cannot remove a name that has since passed to another process. -1 is ignored.
void ForgetOnTerminationSignal(int ticket);

}  // namespace orvane::platform
