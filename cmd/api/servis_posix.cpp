#include "cmd/api/servis.hpp"

namespace varnik {

// There is no service control manager to connect to; servisModundaMi never sends a
// process here off Windows.
Durum runService() { return hataDon("servis modu yalnızca Windows'ta çalışır"); }

}  // namespace varnik
