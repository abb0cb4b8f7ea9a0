/*
 * Turns the refused answers that pass through gozle into records, counts and log lines. gozle
 * drops other statuses, builds the record on its own stack and takes the reason out of the JSON
 * body with MesajOkuyucu. Only then does it take mu_, which guards the counters and the list of
 * latest records, and it logs after letting go of it. The two getters copy under the same mutex,
 * so callers hold no reference into the shared state.
 */
#include "internal/api/ret_kaydi.hpp"

#include <fmt/format.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <utility>

#include "internal/http/sorgu.hpp"
#include "internal/ortak/log.hpp"
#include "internal/ortak/metin.hpp"

namespace varnik::api {
namespace {

// Texts the record keeps: a long one cut at a character's end, so twenty refusals of
// huge requests stay small.
constexpr std::size_t kMetinSiniri = 1024;
constexpr std::size_t kYolSiniri = 256;
// Our error bodies are small; anything larger is not one of them.
constexpr std::size_t kGovdeSiniri = 64 * 1024;

std::string kisalt(std::string_view s, std::size_t sinir) {
  if (s.size() <= sinir) return std::string(s);
  // s[n] is the first byte left out; while it is a UTF-8 continuation byte, n steps back so that
  // no character is split. With a limit of 4, "abcé" (5 bytes) would be cut inside the é, so n
  // goes back to 3 and the result is "abc…". The ellipsis comes on top of the limit.
  std::size_t n = sinir;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return std::string(s.substr(0, n)) + "…";
}

// "hataMesaji" and "ayrinti" of a JSON error body, read as events of the reader (no
// document is built); empty for any other body.
class MesajOkuyucu : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MesajOkuyucu> {
 public:
  explicit MesajOkuyucu(RetSatiri& satir) : satir_(satir) {}

  bool Key(const Ch* s, rapidjson::SizeType n, bool) {
    const std::string_view anahtar(s, n);
    hedef_ = nullptr;
    // Depth 1 is the outermost object, so an "ayrinti" nested inside another value is not taken.
    if (derinlik_ == 1 && anahtar == "hataMesaji") hedef_ = &satir_.hataMesaji;
    if (derinlik_ == 1 && anahtar == "ayrinti") hedef_ = &satir_.ayrinti;
    return true;
  }
  bool String(const Ch* s, rapidjson::SizeType n, bool) {
    if (hedef_ != nullptr) *hedef_ = kisalt(std::string_view(s, n), kMetinSiniri);
    hedef_ = nullptr;
    return true;
  }
  bool StartObject() {
    ++derinlik_;
    hedef_ = nullptr;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --derinlik_;
    return true;
  }
  bool StartArray() {
    ++derinlik_;
    hedef_ = nullptr;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    --derinlik_;
    return true;
  }
  bool Default() {
    hedef_ = nullptr;
    return true;
  }

 private:
  RetSatiri& satir_;
  std::string* hedef_ = nullptr;
  int derinlik_ = 0;
};

void mesajlariOku(const http::HttpYanit& yanit, RetSatiri& satir) {
  if (yanit.govde.size() > kGovdeSiniri) return;
  // Parsing fills a local record, since the reader reports strings before it meets a later syntax
  // error; a broken body thus leaves satir untouched.
  RetSatiri okunan;
  MesajOkuyucu okuyucu(okunan);
  rapidjson::MemoryStream akis(yanit.govde.data(), yanit.govde.size());
  rapidjson::Reader r;
  // The iterative parser keeps its nesting on the heap, so a deeply nested body cannot use up the
  // thread's stack.
  if (r.Parse<rapidjson::kParseIterativeFlag>(akis, okuyucu).IsError()) return;
  satir.hataMesaji = std::move(okunan.hataMesaji);
  satir.ayrinti = std::move(okunan.ayrinti);
}

// One plain line: control characters and bytes that are not UTF-8 as \xNN.
std::string tekSatir(std::string_view s) {
  std::string t;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t kod;
    const std::size_t n = c < 0x80 ? 1 : utf8Coz(s, i, kod);
    // A zero length marks bytes that do not decode: one byte is escaped and decoding resumes at
    // the next. A line feed becomes the four characters \x0a, so text from a client cannot begin a
    // second log line.
    if (c < 0x20 || c == 0x7F || n == 0) {
      t += fmt::format("\\x{:02x}", c);
      ++i;
      continue;
    }
    t.append(s.substr(i, n));
    i += n;
  }
  return t;
}

std::string satirMetni(const RetSatiri& s) {
  std::string m = fmt::format("{} {} {} {}", s.durum, s.yontem, s.yol, s.istemci.empty() ? "?" : s.istemci);
  if (!s.hataMesaji.empty()) m += ": " + s.hataMesaji;
  if (!s.ayrinti.empty()) m += " (" + s.ayrinti + ")";
  return tekSatir(m);
}

}  // namespace

bool RetKaydi::retMi(unsigned durum) noexcept {
  return std::binary_search(kRetDurumlari.begin(), kRetDurumlari.end(), durum);
}

bool RetKaydi::logaYazilirMi(unsigned durum) noexcept { return durum == 400 || durum == 409 || durum == 415; }

RetKaydi::RetKaydi(SaatOku saat, Yazici yazici) : seyrek_(std::move(saat)), yazici_(std::move(yazici)) {
  if (!yazici_) yazici_ = [](std::string_view satir) { logla(satir); };
}

void RetKaydi::gozle(const http::HttpIstek& istek, const http::HttpYanit& yanit) {
  if (!retMi(yanit.durum)) return;
  RetSatiri satir;
  satir.zaman = std::chrono::system_clock::now();
  satir.yontem = kisalt(istek.yontem, 32);
  satir.yol = kisalt(http::hedefAyir(istek.hedef).yol, kYolSiniri);
  satir.istemci = istek.istemciAdresi;
  satir.durum = yanit.durum;
  mesajlariOku(yanit, satir);

  const bool loglanir = logaYazilirMi(satir.durum);
  std::string metin = loglanir ? satirMetni(satir) : std::string();
  {
    // retMi has confirmed that the status is in the array, so this is its exact position: 409
    // gives index 3. It is looked up before satir is moved away.
    const auto yer = std::lower_bound(kRetDurumlari.begin(), kRetDurumlari.end(), satir.durum);
    std::lock_guard k(mu_);
    ++sayilar_[static_cast<std::size_t>(yer - kRetDurumlari.begin())];
    son_.push_front(std::move(satir));
    if (son_.size() > kSonRetSiniri) son_.pop_back();
  }
  if (!loglanir) return;
  const auto sayi = seyrek_.say();
  if (!sayi) return;
  if (*sayi == 0) {
    yazici_(fmt::format("istek reddedildi: {}", metin));
  } else {
    yazici_(fmt::format("istek reddedildi: son satırdan bu yana {} istek, sonuncusu {}", *sayi, metin));
  }
}

std::array<std::uint64_t, RetKaydi::kRetDurumlari.size()> RetKaydi::retSayilari() const {
  std::lock_guard k(mu_);
  return sayilar_;
}

std::vector<RetSatiri> RetKaydi::sonReddedilenler() const {
  std::lock_guard k(mu_);
  return {son_.begin(), son_.end()};
}

}  // namespace varnik::api
