/*
 * Collects the library's callbacks by connection id and gives each test its own folder, agents and
 * connected tasks. A test starts an agent with calisanAjan and passes it to baglan, which returns
 * the connection id. The library's call to geriCagir files a notice under that id and wakes bekle,
 * through which tamamlanma gets the finished record. The notices are shared by the whole process
 * and guarded by a mutex.
 */
#include "tests/sim/yardimci.hpp"

#include <utility>  // before Asio, whose headers use std::exchange without it

#include <boost/asio.hpp>

#include <atomic>
#include <fstream>
#include <iterator>

namespace varnik::sim::test {

Bildirimler& Bildirimler::hepsi() {
  static Bildirimler b;
  return b;
}

Kelime SDLSIM_CAGRI Bildirimler::geriCagir(Kelime no, Kelime durum, Kelime kayit, Kelime, Kelime) {
  Bildirim b{durum, std::nullopt};
  // The record is copied, so no pointer into the library's memory is kept.
  if (kayit != 0) b.kayit = *reinterpret_cast<const GorevKaydi*>(kayit);
  Bildirimler& h = hepsi();
  {
    std::lock_guard kilit(h.mu_);
    h.bildirimler_[static_cast<std::uint32_t>(no)].push_back(b);
  }
  h.cv_.notify_all();
  return 0;
}

// May return fewer than `adet` after the time limit, or more if they came; callers check the size.
std::vector<Bildirim> Bildirimler::bekle(std::uint32_t no, std::size_t adet, std::chrono::milliseconds sure) {
  std::unique_lock kilit(mu_);
  cv_.wait_for(kilit, sure, [&] { return bildirimler_[no].size() >= adet; });
  return bildirimler_[no];
}

std::vector<Bildirim> Bildirimler::simdiki(std::uint32_t no) {
  std::lock_guard kilit(mu_);
  return bildirimler_[no];
}

// A file that can't be opened reads as an empty string.
std::string dosyaOku(const std::filesystem::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void dosyaYaz(const std::filesystem::path& yol, std::string_view icerik) {
  std::ofstream f(yol, std::ios::binary | std::ios::trunc);
  f.write(icerik.data(), static_cast<std::streamsize>(icerik.size()));
}

void SimTest::SetUp() {
  kutuphane();
  static std::atomic<int> sayac{0};
  const auto* bilgi = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string ad = bilgi->name();
  for (char& c : ad) {
    if (c == '/') c = '_';
  }
  // The counter keeps folders apart within one run: with the stem "x", the third test "Ad/0" gets
  // "x_3_Ad_0".
  klasor_ = ayarDosyasi().parent_path() / (ayarDosyasi().stem().string() + "_" + std::to_string(++sayac) + "_" + ad);
  std::filesystem::remove_all(klasor_);
  std::filesystem::create_directories(klasor_);
  ayar({});
}

void SimTest::TearDown() {
  // Agents go first, while the folder their tasks may use still exists.
  for (Kelime a : ajanlar_) k().Destroy_SDL_TcpAgent(a);
  ajanlar_.clear();
  ayar({});
  std::error_code e;
  std::filesystem::remove_all(klasor_, e);
}

void SimTest::ayar(const std::vector<std::string>& satirlar) {
  std::error_code e;
  if (satirlar.empty()) {
    std::filesystem::remove(ayarDosyasi(), e);
    return;
  }
  std::string metin;
  for (const std::string& s : satirlar) metin += s + "\n";
  dosyaYaz(ayarDosyasi(), metin);
}

Kelime SimTest::calisanAjan() {
  Kelime a = k().Create_SDL_TcpAgent();
  EXPECT_NE(a, 0u);
  EXPECT_NE(k().SDL_Agent_Start(a, adres(""), 1), 0u);
  // Recorded even when a check above failed, so TearDown still destroys it.
  ajanlar_.push_back(a);
  return a;
}

std::uint32_t SimTest::baglan(Kelime ajan, Kelime kod, const std::string& dosya, const std::string& ip,
                              std::uint16_t port) {
  Kelime gorev = k().Create_SDLTask(kod, adres(dosya), adres(ip), port, 0, Bildirimler::adres(), 1);
  EXPECT_NE(gorev, 0u);
  std::uint32_t no = 0;
  EXPECT_NE(k().SDL_Agent_Connect(ajan, reinterpret_cast<Kelime>(&no), gorev), 0u);
  EXPECT_NE(no, 0u);
  return no;
}

GorevKaydi SimTest::tamamlanma(std::uint32_t no) {
  auto b = Bildirimler::hepsi().bekle(no, 1);
  // Also fails when a second notice has already arrived.
  if (b.size() != 1 || b[0].durum != kDurumBitti || !b[0].kayit) {
    ADD_FAILURE() << "bağlantı " << no << ": " << b.size() << " bildirim, tek bir tamamlanma bekleniyordu";
    return GorevKaydi{};
  }
  return *b[0].kayit;
}

std::uint16_t bosPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
  return a.local_endpoint().port();
}

}  // namespace varnik::sim::test
