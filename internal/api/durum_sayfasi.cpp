#include "internal/api/durum_sayfasi.hpp"

#include <string>
#include <string_view>

namespace varnik::api {

// durum_sayfasi.html, as the build embeds it (internal/api/CMakeLists.txt).
extern const std::string_view kDurumSayfasiHtml;

http::HttpYanit durumSayfasi() {
  http::HttpYanit y;
  y.durum = 200;
  y.basliklar.push_back({"Content-Type", kHtmlTuru});
  y.basliklar.push_back({"X-Content-Type-Options", "nosniff"});
  // Nothing but the page's own script and style, requests only to the bridge, and no
  // framing by another site's page.
  y.basliklar.push_back({"Content-Security-Policy",
                         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                         "img-src data:; connect-src 'self'; form-action 'self'; base-uri 'none'; "
                         "frame-ancestors 'none'"});
  y.basliklar.push_back({"Cache-Control", "no-store"});
  y.govde = std::string(kDurumSayfasiHtml);
  return y;
}

}  // namespace varnik::api
