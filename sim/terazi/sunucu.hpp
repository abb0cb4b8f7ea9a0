#pragma once
// terazi-sim's listener on 127.0.0.1: every connection is served on a thread of its
// own (one task per connection), so a client that hangs holds up nobody else.

#include <atomic>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/terazi/kayit_dosyasi.hpp"
#include "sim/terazi/secenekler.hpp"
#include "sim/terazi/terazi.hpp"

namespace varnik::sim {

class Sunucu {
 public:
  // Binds 127.0.0.1:<port> (0: any free port). `kayit` may be null.
  static std::expected<std::unique_ptr<Sunucu>, std::string> ac(const Secenekler& s, Terazi& terazi,
                                                                KayitDosyasi* kayit);
  ~Sunucu();

  std::uint16_t port() const { return port_; }

  // Serves until `durFd` turns readable or the connection `ebeveynFd` (-1: none) is
  // closed by its peer; then ends every connection and joins its thread.
  void calistir(int durFd, int ebeveynFd);

 private:
  struct Baglanti {
    std::thread is;
    std::shared_ptr<std::atomic<bool>> bitti;
  };

  Sunucu(const Secenekler& s, Terazi& terazi, KayitDosyasi* kayit, int dinleyici, std::uint16_t port);
  void baglantiyiIsle(int fd);
  void bitenleriTopla();

  const Secenekler& secenekler_;
  Terazi& terazi_;
  KayitDosyasi* kayit_;
  int dinleyici_;
  std::uint16_t port_;
  std::atomic<bool> dur_{false};
  std::list<Baglanti> baglantilar_;
};

}  // namespace varnik::sim
