#pragma once
// A method-and-path router that answers like a standard pattern router: exact paths,
// plain-text 404 and 405 (with Allow), HEAD served by GET routes, and a permanent
// redirect for a path that is not in clean form (301 for GET and HEAD, 308 for the rest).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/http/tipler.hpp"

namespace varnik::http {

class Rotalar {
 public:
  // Gets the request and its raw query string (without '?').
  using Isleyici = std::function<Yonlendirme(HttpIstek& istek, std::string_view sorgu)>;

  // `desen` is "METHOD /path"; the path holds no escapes. A segment "{}" matches any one
  // non-empty segment, which the handler reads from the request's target itself.
  void ekle(std::string_view desen, Isleyici isleyici);

  Yonlendirme yonlendir(HttpIstek& istek) const;

  // The methods served on exactly this path, HEAD beside GET, in alphabetical order;
  // empty for a path no route has.
  std::vector<std::string> yolunYontemleri(std::string_view yol) const;

 private:
  struct Rota {
    std::string yontem;
    std::string yol;
    Isleyici isleyici;
  };
  std::vector<Rota> rotalar_;
};

// The clean form of a path that begins with '/': no empty, "." or ".." segments (an
// escaped dot counts as a dot), a trailing slash kept unless the result is "/". Other
// escapes stay as they were sent.
std::string temizYol(std::string_view yol);

}  // namespace varnik::http
