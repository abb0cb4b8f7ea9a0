// An answer that another thread gives later: it reaches its connection, the I/O thread
// serves other requests meanwhile, a dropped one is refused, and the server's end waits
// for answers still being given.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "calisan_sunucu.hpp"
#include "test_istemcisi.hpp"

namespace varnik::test {
namespace {

using varnik::http::HttpIstek;
using varnik::http::HttpYanit;
using varnik::http::SonrakiYanit;
using varnik::http::Yonlendirme;

// The answers handed out, given when the test says so, from a thread of the test.
class Bekletici {
 public:
  void ekle(SonrakiYanit::Yanitla y) {
    std::lock_guard k(mu_);
    bekleyen_.push_back(std::move(y));
    cv_.notify_all();
  }
  // At most 10 s: the assertions after it then say what is missing.
  void sayiyiBekle(std::size_t n) {
    std::unique_lock k(mu_);
    cv_.wait_for(k, std::chrono::seconds(10), [&] { return bekleyen_.size() >= n; });
  }
  std::vector<SonrakiYanit::Yanitla> al() {
    std::lock_guard k(mu_);
    return std::exchange(bekleyen_, {});
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<SonrakiYanit::Yanitla> bekleyen_;
};

// "/sonra" waits in the Bekletici; anything else is answered at once.
varnik::http::Yonlendirici yonlendirici(Bekletici& b) {
  return [&b](HttpIstek& i) -> Yonlendirme {
    if (i.hedef != "/sonra") return HttpYanit{200, {}, "hemen"};
    return SonrakiYanit([&b](SonrakiYanit::Yanitla y) { b.ekle(std::move(y)); }, testReddi);
  };
}

TEST(SonrakiYanit, BaskaIplikVerirBeklerkenDigerIstekHemenYanitlanir) {
  Bekletici b;
  varnik::http::SunucuAyarlari a = yerelAyarlar();
  CalisanSunucu s(yonlendirici(b), a);
  TestIstemcisi bekleyen(s.port());
  ASSERT_TRUE(bekleyen.gonder(istekMetni("GET", "/sonra")));
  b.sayiyiBekle(1);
  // Every I/O thread is free while the answer is being made.
  for (int i = 0; i < 8; ++i) {
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/x")));
    auto y = c.yanitAl();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->body(), "hemen");
  }
  std::thread([y = b.al()] { y.front()(HttpYanit{201, {}, "sonra geldi"}); }).join();
  auto y = bekleyen.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 201u);
  EXPECT_EQ(y->body(), "sonra geldi");
  // The connection serves its next request as any other.
  ASSERT_TRUE(bekleyen.gonder(istekMetni("GET", "/x")));
  auto ikinci = bekleyen.yanitAl();
  ASSERT_TRUE(ikinci);
  EXPECT_EQ(ikinci->body(), "hemen");
}

TEST(SonrakiYanit, CagrilmadanBirakilirsaRetYanitlar) {
  Bekletici b;
  CalisanSunucu s(yonlendirici(b));
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/sonra")));
  b.sayiyiBekle(1);
  (void)b.al();  // dropped: the worker stopped without answering
  auto y = c.yanitAl();
  ASSERT_TRUE(y);
  EXPECT_EQ(y->result_int(), 503u);
  EXPECT_EQ(y->body().rfind("reddedildi: ", 0), 0u) << y->body();
}

TEST(SonrakiYanit, IkinciCagriYokSayilir) {
  Bekletici b;
  CalisanSunucu s(yonlendirici(b));
  TestIstemcisi c(s.port());
  ASSERT_TRUE(c.gonder(istekMetni("GET", "/sonra")));
  b.sayiyiBekle(1);
  auto y = b.al().front();
  y(HttpYanit{200, {}, "ilk"});
  y(HttpYanit{500, {}, "ikinci"});
  auto gelen = c.yanitAl();
  ASSERT_TRUE(gelen);
  EXPECT_EQ(gelen->body(), "ilk");
}

// The end waits for an answer that another thread is still giving: that thread reaches
// the (closed) connection while the I/O threads still run.
TEST(SonrakiYanit, SunucununSonuVerilmekteOlanYanitiBekler) {
  Bekletici b;
  std::atomic<bool> verildi{false};
  std::thread verici;
  {
    CalisanSunucu s(yonlendirici(b));
    TestIstemcisi c(s.port());
    ASSERT_TRUE(c.gonder(istekMetni("GET", "/sonra")));
    b.sayiyiBekle(1);
    verici = std::thread([&, y = b.al()] {
      std::this_thread::sleep_for(200ms);
      verildi = true;
      y.front()(HttpYanit{200, {}, "geç"});
    });
    s.sunucu().kapat(std::chrono::steady_clock::now());
    s.sunucu().bitir();
    EXPECT_TRUE(verildi) << "bitir() returned before the answer came back";
  }
  verici.join();
}

}  // namespace
}  // namespace varnik::test
