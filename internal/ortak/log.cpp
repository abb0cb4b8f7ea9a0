#include "internal/ortak/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

#include "internal/ortak/log_stderr.hpp"

namespace varnik {
namespace {

constexpr const char* kDesen = "%Y/%m/%d %H:%M:%S varnik %v";

std::shared_ptr<spdlog::logger> olustur(spdlog::sink_ptr hedef) {
  auto l = std::make_shared<spdlog::logger>("varnik", std::move(hedef));
  // One line feed ends a line on every platform, the console's and the log file's alike.
  l->set_formatter(std::make_unique<spdlog::pattern_formatter>(kDesen, spdlog::pattern_time_type::local, "\n"));
  l->set_level(spdlog::level::trace);
  l->flush_on(spdlog::level::trace);
  return l;
}

// Standard error, each formatted line handed whole to stderrSatiriYaz; the sink's mutex
// keeps lines from several threads apart.
class StderrHedefi final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit StderrHedefi(StderrUclari uclar) : uclar_(std::move(uclar)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& mesaj) override {
    spdlog::memory_buf_t satir;
    formatter_->format(mesaj, satir);
    stderrSatiriYaz(uclar_, std::string_view(satir.data(), satir.size()));
  }
  void flush_() override {}

 private:
  const StderrUclari uclar_;
};

std::mutex kayitciMu;
std::shared_ptr<spdlog::logger>& kayitci() {
  static std::shared_ptr<spdlog::logger> l = olustur(std::make_shared<StderrHedefi>(sistemStderrUclari()));
  return l;
}

std::shared_ptr<spdlog::logger> simdiki() {
  std::lock_guard k(kayitciMu);
  return kayitci();
}

// The path arrives as UTF-8; spdlog wants the platform's own form. On Windows it is built
// with wide file names, so that a folder with Turkish letters is the folder meant.
spdlog::filename_t dosyaAdi(const std::string& yol) {
  return std::filesystem::path(std::u8string(yol.begin(), yol.end())).native();
}

}  // namespace

void logla(std::string_view mesaj) { simdiki()->info(mesaj); }

Durum logDosyayaYonlendir(const std::string& yol, GunlukDongusu dongu) {
  try {
    // Not rotated on open: the file of an earlier run, or of a version that never rotated,
    // stays the newest of the set and is the first to move up.
    auto l = olustur(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(dosyaAdi(yol), dongu.boyut,
                                                                            dongu.eskiDosyaSayisi, false));
    std::lock_guard k(kayitciMu);
    kayitci() = std::move(l);
    return {};
  } catch (const std::exception& e) {  // spdlog's own, or a path that is not UTF-8
    return hataDon(e.what());
  }
}

}  // namespace varnik
