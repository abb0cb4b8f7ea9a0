#include "internal/http/yonlendirici.hpp"

#include <algorithm>
#include <optional>

#include "internal/http/sorgu.hpp"
#include "internal/http/yanit.hpp"

namespace varnik::http {
namespace {

// Calls `her` for each segment between slashes of a path that begins with '/'.
template <class F>
void parcalar(std::string_view yol, F her) {
  std::size_t bas = 1;
  while (true) {
    const auto son = yol.find('/', bas);
    her(yol.substr(bas, son == std::string_view::npos ? std::string_view::npos : son - bas));
    if (son == std::string_view::npos) return;
    bas = son + 1;
  }
}

// Segment by segment, so an escaped slash stays inside its segment.
bool yolEslesir(std::string_view gelen, std::string_view rota) {
  std::vector<std::string_view> rotaParcalari;
  parcalar(rota, [&](std::string_view p) { rotaParcalari.push_back(p); });
  std::size_t i = 0;
  bool eslesir = true;
  parcalar(gelen, [&](std::string_view p) {
    if (!eslesir) return;
    const auto cozulmus = yuzdeCoz(p, false);
    // "{}" in a route stands for any one segment that is not empty.
    eslesir = i < rotaParcalari.size() && cozulmus &&
              (rotaParcalari[i] == "{}" ? !cozulmus->empty() : *cozulmus == rotaParcalari[i]);
    ++i;
  });
  return eslesir && i == rotaParcalari.size();
}

// A standard pattern router's error answers forbid content sniffing; its redirect does not.
HttpYanit duzMetin(unsigned durum, std::string_view govde) {
  HttpYanit y = detay::metinYaniti(durum, govde);
  y.basliklar.push_back({"X-Content-Type-Options", "nosniff"});
  return y;
}

// 301 lets a client repeat a POST or DELETE as a GET without its body, and most do: the
// request would be lost on the way. 308 says to repeat the method and the body; GET and
// HEAD keep the 301 that every client has always followed.
HttpYanit kaliciYonlendirme(std::string_view yontem, std::string konum) {
  const bool okuma = yontem == "GET" || yontem == "HEAD";
  HttpYanit y = okuma ? detay::metinYaniti(301, "Moved Permanently\n") : detay::metinYaniti(308, "Permanent Redirect\n");
  y.basliklar.insert(y.basliklar.begin(), Baslik{"Location", std::move(konum)});
  return y;
}

}  // namespace

std::string temizYol(std::string_view yol) {
  std::vector<std::string_view> kalan;
  parcalar(yol, [&](std::string_view p) {
    if (p.empty()) return;
    const auto cozulmus = yuzdeCoz(p, false);
    if (cozulmus == ".") return;
    if (cozulmus == "..") {
      if (!kalan.empty()) kalan.pop_back();
      return;
    }
    kalan.push_back(p);
  });
  std::string temiz;
  for (const auto p : kalan) {
    temiz.push_back('/');
    temiz += p;
  }
  if (temiz.empty()) return "/";
  if (yol.ends_with('/')) temiz.push_back('/');
  return temiz;
}

void Rotalar::ekle(std::string_view desen, Isleyici isleyici) {
  const auto bosluk = desen.find(' ');
  rotalar_.push_back(
      Rota{std::string(desen.substr(0, bosluk)), std::string(desen.substr(bosluk + 1)), std::move(isleyici)});
}

Yonlendirme Rotalar::yonlendir(HttpIstek& istek) const {
  const Hedef hedef = hedefAyir(istek.hedef);
  if (!hedef.yol.starts_with('/')) return duzMetin(404, "404 page not found\n");

  if (std::string temiz = temizYol(hedef.yol); temiz != hedef.yol) {
    if (!hedef.sorgu.empty()) {
      temiz.push_back('?');
      temiz += hedef.sorgu;
    }
    return kaliciYonlendirme(istek.yontem, std::move(temiz));
  }

  for (const Rota& rota : rotalar_) {
    if (!yolEslesir(hedef.yol, rota.yol)) continue;
    if (istek.yontem == rota.yontem || (rota.yontem == "GET" && istek.yontem == "HEAD"))
      return rota.isleyici(istek, hedef.sorgu);
  }
  const std::vector<std::string> yontemler = yolunYontemleri(hedef.yol);
  if (yontemler.empty()) return duzMetin(404, "404 page not found\n");

  std::string izinli;
  for (const auto& y : yontemler) {
    if (!izinli.empty()) izinli += ", ";
    izinli += y;
  }
  HttpYanit y = duzMetin(405, "Method Not Allowed\n");
  y.basliklar.push_back({"Allow", std::move(izinli)});
  return y;
}

std::vector<std::string> Rotalar::yolunYontemleri(std::string_view yol) const {
  std::vector<std::string> yontemler;
  for (const Rota& rota : rotalar_) {
    if (!yolEslesir(yol, rota.yol)) continue;
    yontemler.push_back(rota.yontem);
    if (rota.yontem == "GET") yontemler.push_back("HEAD");
  }
  std::sort(yontemler.begin(), yontemler.end());
  yontemler.erase(std::unique(yontemler.begin(), yontemler.end()), yontemler.end());
  return yontemler;
}

}  // namespace varnik::http
