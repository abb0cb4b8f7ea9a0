#pragma once
// The names this computer answers to on the network, as the system reports them without
// asking a name server.

#include <string>
#include <vector>

namespace varnik {

// Each name once, in the system's own spelling: the host name, its fully qualified form
// (with the DNS suffix) and, on Windows, the NetBIOS name. Empty when the system gives
// none; never an error, because a missing name only narrows what counts as this machine.
std::vector<std::string> makineAdlari();

}  // namespace varnik
