// TSideTexts: the texts of a code item that most items leave empty.
//
// A parsed module holds one item for every declaration, and most of an
// item's optional texts (a deprecation message, a generic name, a property's
// index or storage specifier...) stay empty in nearly all of them. Kept as
// fields, each costs a whole string object in every item; kept here, they
// cost the item one pointer until it holds one of them.
//
// The first text set is held in place (most items that have any have one);
// each further one lives in its own node. So a reference answered by Get
// stays valid as long as the owner lives: setting a text, even to empty,
// never moves or frees another (an emptied text keeps its place).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "codemodel/model/ItemPool.h"
#include "platform/rtl/String.h"

namespace qor {

// The slots, one per optional text of the item classes.
enum class TSideText : uint8_t {
  Deprecated,
  GenericName,
  TypeConstraints,
  CommentText,
  DispID,
  ExternalSpec,
  Initializer,
  SignatureKey,
  RefBaseClass,
  ArrayStr,
  DefaultStr,
  ImplementsStr,
  IndexStr,
  NotifyStr,
  StorageStr,
  AdditionalAncestors,
  HeaderText,
  Interfaces,
};

class TSideTexts {
 public:
  TSideTexts() = default;
  ~TSideTexts() {
    // A loop, not a chain of destructors.
    while (head_) head_ = std::move(head_->next);
  }
  TSideTexts(const TSideTexts&) = delete;
  TSideTexts& operator=(const TSideTexts&) = delete;

  // The text of slot; empty when never set.
  const String& Get(TSideText slot) const {
    if (hasFirst_ && firstSlot_ == slot) return firstText_;
    for (const TNode* node = head_.get(); node != nullptr; node = node->next.get()) {
      if (node->slot == slot) return node->text;
    }
    return Empty();
  }

  // Setting an empty text to a slot that holds none allocates nothing.
  void Set(TSideText slot, String text) {
    if (hasFirst_ && firstSlot_ == slot) {
      firstText_ = std::move(text);
      return;
    }
    for (TNode* node = head_.get(); node != nullptr; node = node->next.get()) {
      if (node->slot == slot) {
        node->text = std::move(text);
        return;
      }
    }
    if (text.empty()) return;
    if (!hasFirst_) {
      firstText_ = std::move(text);
      firstSlot_ = slot;
      hasFirst_ = true;
      return;
    }
    auto node = std::make_unique<TNode>();
    node->slot = slot;
    node->text = std::move(text);
    node->next = std::move(head_);
    head_ = std::move(node);
  }

  // The empty text answered for a slot never set.
  static const String& Empty() {
    static const String empty;
    return empty;
  }

 private:
  struct TNode {
    QOR_POOLED_ALLOCATION
    std::unique_ptr<TNode> next;
    TSideText slot = TSideText::Deprecated;
    String text;
  };

  std::unique_ptr<TNode> head_;
  TSideText firstSlot_ = TSideText::Deprecated;
  bool hasFirst_ = false;
  String firstText_;
};

}  // namespace qor
