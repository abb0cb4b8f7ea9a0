#pragma once
// A compact JSON object written key by key, for answers whose shape is not one of the
// wire records (the status, the delivery jobs).

#include <string>
#include <string_view>

#include "internal/api/json_yaz.hpp"

namespace varnik::api {

// Keys in the order written; the caller closes each object it opens.
class Yazici {
 public:
  Yazici& ac(std::string_view anahtar = {}, char ayrac = '{') {
    virgul();
    if (!anahtar.empty()) anahtarYaz(anahtar);
    metin_.push_back(ayrac);
    ilk_ = true;
    return *this;
  }
  Yazici& kapat(char ayrac = '}') {
    metin_.push_back(ayrac);
    ilk_ = false;
    return *this;
  }
  Yazici& metin(std::string_view anahtar, std::string_view deger) {
    virgul();
    anahtarYaz(anahtar);
    metin_ += jsonMetni(deger);
    return *this;
  }
  Yazici& mantik(std::string_view anahtar, bool deger) {
    virgul();
    anahtarYaz(anahtar);
    metin_ += deger ? "true" : "false";
    return *this;
  }
  template <class Sayi>
  Yazici& sayi(std::string_view anahtar, Sayi deger) {
    virgul();
    anahtarYaz(anahtar);
    metin_ += std::to_string(deger);
    return *this;
  }
  std::string bitir() && {
    metin_.push_back('\n');
    return std::move(metin_);
  }

 private:
  void virgul() {
    if (!ilk_) metin_.push_back(',');
    ilk_ = false;
  }
  void anahtarYaz(std::string_view anahtar) {
    metin_ += jsonMetni(anahtar);
    metin_.push_back(':');
  }

  std::string metin_;
  bool ilk_ = true;
};

}  // namespace varnik::api
