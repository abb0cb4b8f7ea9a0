#pragma once
// A minimal HTTP/1.1 client for the process-level tests: one request per connection.

#include <map>
#include <optional>
#include <string>

namespace varnik::test {

struct Yanit {
  int durum = 0;
  std::map<std::string, std::string> basliklar;  // names in lower case
  std::string govde;
};

// Nothing when the connection is refused or breaks before a whole answer arrived.
std::optional<Yanit> istek(int port, const std::string& yontem, const std::string& hedef,
                           const std::string& govde = {});

// Whether something accepts connections on 127.0.0.1:port.
bool baglanilabilir(int port);

}  // namespace varnik::test
