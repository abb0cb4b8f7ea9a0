#pragma once
// The API's answer bodies: what an answer is written from. Field names follow the JSON
// keys; the keys themselves live beside the writer.

#include <string>

#include "internal/model/model.hpp"

namespace varnik::api {

// Every error answer the API makes itself.
struct hataGovde {
  bool Basarili = false;
  std::string HataMesaji;
  // Where and why, in our own words, for a body that could not be read or a request the
  // server refused; the key comes after the others and is left out when empty, so every
  // other answer stays as it was.
  std::string Ayrinti = {};
};

// Answer of a send or a clear, and answer of an information query: the scale link's own
// records, written with their keys in field order.
using sonucGovde = model::Sonuc;
using bilgiGovde = model::Bilgi;

}  // namespace varnik::api
