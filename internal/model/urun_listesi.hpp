#pragma once
// The prepared products of one send, kept compactly: each product is packed into a run of
// bytes (its numbers as variable-length integers, each text as its length and its bytes)
// and the runs fill fixed-size chunks one after another. A list near the body limit holds
// millions of products; no allocation here grows with the list, so a 32-bit process never
// needs one free block of hundreds of MB, and a product costs its bytes and a few more.
// A product is read back as an UrunGorunumu whose texts are views into the chunks: valid
// while the list lives and is not cleared.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "internal/model/model.hpp"

namespace varnik::model {

class UrunListesi {
 public:
  // Bytes of one chunk. A product larger than that gets a chunk of its own size.
  static constexpr std::size_t kParcaBoyu = 64 * 1024;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = UrunGorunumu;
    using difference_type = std::ptrdiff_t;
    using pointer = const UrunGorunumu*;
    using reference = const UrunGorunumu&;

    const_iterator() = default;
    reference operator*() const noexcept { return gorunum_; }
    pointer operator->() const noexcept { return &gorunum_; }
    const_iterator& operator++() noexcept;
    const_iterator operator++(int) noexcept {
      const_iterator eski = *this;
      ++*this;
      return eski;
    }
    bool operator==(const const_iterator& o) const noexcept { return parca_ == o.parca_ && yer_ == o.yer_; }

   private:
    friend class UrunListesi;
    const_iterator(const UrunListesi* liste, std::size_t parca, std::size_t yer) noexcept;
    // Reads the product at (parca_, yer_), moving on to the next chunk when this one ends.
    void oku() noexcept;

    const UrunListesi* liste_ = nullptr;
    std::size_t parca_ = 0;
    std::size_t yer_ = 0;
    std::size_t sonraki_ = 0;  // where the product after this one begins in its chunk
    UrunGorunumu gorunum_;
  };
  using iterator = const_iterator;
  using value_type = UrunGorunumu;

  UrunListesi() = default;
  // For callers that have plain records at hand (tests, tools).
  UrunListesi(std::initializer_list<Urun> urunler);
  UrunListesi(const std::vector<Urun>& urunler);

  UrunListesi(UrunListesi&&) noexcept = default;
  UrunListesi& operator=(UrunListesi&&) noexcept = default;
  UrunListesi(const UrunListesi& o);
  UrunListesi& operator=(const UrunListesi& o);

  // Appends a copy of the product's values. May throw std::bad_alloc; the list then
  // stays as it was.
  void ekle(const UrunGorunumu& u);
  void ekle(const Urun& u) { ekle(gorunum(u)); }

  std::size_t size() const noexcept { return sayi_; }
  bool empty() const noexcept { return sayi_ == 0; }
  // Frees every chunk.
  void clear() noexcept;

  const_iterator begin() const noexcept { return const_iterator(this, 0, 0); }
  const_iterator end() const noexcept { return const_iterator(this, parcalar_.size(), 0); }

  // The products as plain records, for tests and for callers that want them so.
  std::vector<Urun> urunler() const;

  // Chunks held, and their bytes in use: what the list costs.
  std::size_t parcaSayisi() const noexcept { return parcalar_.size(); }
  std::size_t doluBayt() const noexcept;

 private:
  struct Parca {
    std::unique_ptr<char[]> bayt;
    std::size_t kapasite = 0;
    std::size_t dolu = 0;
  };

  std::vector<Parca> parcalar_;
  std::size_t sayi_ = 0;
};

}  // namespace varnik::model
