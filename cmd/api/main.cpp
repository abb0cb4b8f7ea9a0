// The process entry: the log, the choice between console and service mode, and in a
// console the server until the first interrupt.

#include <cstdio>
#include <stop_token>

#include "cmd/api/kesme.hpp"
#include "cmd/api/mod.hpp"
#include "cmd/api/serve.hpp"
#include "cmd/api/servis.hpp"
#include "internal/ortak/log.hpp"

int main() {
  using namespace varnik;
  // The log is ready from the first use of logla: standard error, the fixed line format.

  auto servisMi = servisModundaMi();
  if (!servisMi) {
    logla(servisMi.error().metin());
    return 1;
  }
  if (*servisMi) {
    if (auto e = runService(); !e) {
      logla(e.error().metin());
      return 1;
    }
    return 0;
  }

  std::stop_source dur;
  Durum sonuc;
  {
    const KesmeAboneligi kesme(dur);
    sonuc = serve(dur.get_token());
  }
  if (!sonuc) {
    logla(sonuc.error().metin());
    return 1;
  }
  return 0;
}
