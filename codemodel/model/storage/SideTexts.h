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
// (or a view answered by View) stays valid as long as the owner lives:
// setting a text, even to empty, never moves or frees another (an emptied
// text keeps its place). A view into the module's text store stays valid
// while the item hangs below that module: an item that leaves it copies
// its stored texts first (LeaveStore).
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "codemodel/model/storage/ItemPool.h"
#include "codemodel/model/storage/TextStore.h"
#include "platform/rtl/text/String.h"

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

// The slots the parsers fill for many items of a module: their text may be
// a view into the module's text store (TextStore.h), so they are read as
// views (TSideTexts::View) and never as strings.
constexpr bool IsStoredSideText(TSideText slot) { return slot == TSideText::ExternalSpec; }

class TSideTexts {
 public:
  TSideTexts() = default;
  ~TSideTexts() {
    if (hasFirst_) Destroy(firstText_, firstSlot_);
    // A loop, not a chain of destructors.
    while (head_) head_ = std::move(head_->next);
  }
  TSideTexts(const TSideTexts&) = delete;
  TSideTexts& operator=(const TSideTexts&) = delete;

  // The text of slot (not a stored slot); empty when never set.
  const String& Get(TSideText slot) const {
    assert(!IsStoredSideText(slot));
    const TText* text = Find(slot);
    return text != nullptr ? text->string : Empty();
  }
  // The text of a stored slot; empty when never set.
  StringView View(TSideText slot) const {
    assert(IsStoredSideText(slot));
    const TText* text = Find(slot);
    return text != nullptr ? text->item.View() : StringView();
  }

  // Sets a slot that is not a stored one. Setting an empty text to a slot
  // that holds none allocates nothing.
  void Set(TSideText slot, String text) {
    assert(!IsStoredSideText(slot));
    if (TText* held = Find(slot)) {
      held->string = std::move(text);
    } else if (!text.empty()) {
      Add(slot).string = std::move(text);
    }
  }
  // Sets a stored slot: a copy in store when one is given, else a copy of
  // the item's own. An empty text to a slot that holds none allocates
  // nothing.
  void SetView(TSideText slot, StringView text, TTextStore* store) {
    assert(IsStoredSideText(slot));
    TText* held = Find(slot);
    if (held == nullptr) {
      if (text.empty()) return;
      held = &Add(slot);
    }
    held->item.Set(text, store);
  }
  // The texts of the stored slots that lie in a store become copies of the
  // item's own.
  void LeaveStore() {
    if (hasFirst_ && IsStoredSideText(firstSlot_)) firstText_.item.LeaveStore();
    for (TNode* node = head_.get(); node != nullptr; node = node->next.get()) {
      if (IsStoredSideText(node->slot)) node->text.item.LeaveStore();
    }
  }

  // The empty text answered for a slot never set.
  static const String& Empty() {
    static const String empty;
    return empty;
  }

 private:
  // One slot's text: a TItemText for a stored slot, else a string.
  union TText {
    TText() {}
    ~TText() {}
    String string;
    TItemText item;
  };
  static void Construct(TText& text, TSideText slot) {
    if (IsStoredSideText(slot)) {
      new (&text.item) TItemText();
    } else {
      new (&text.string) String();
    }
  }
  static void Destroy(TText& text, TSideText slot) {
    if (IsStoredSideText(slot)) {
      text.item.~TItemText();
    } else {
      text.string.~String();
    }
  }

  struct TNode {
    QOR_POOLED_ALLOCATION
    explicit TNode(TSideText s) : slot(s) { Construct(text, slot); }
    ~TNode() { Destroy(text, slot); }
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    std::unique_ptr<TNode> next;
    TSideText slot;
    TText text;
  };

  const TText* Find(TSideText slot) const {
    if (hasFirst_ && firstSlot_ == slot) return &firstText_;
    for (const TNode* node = head_.get(); node != nullptr; node = node->next.get()) {
      if (node->slot == slot) return &node->text;
    }
    return nullptr;
  }
  TText* Find(TSideText slot) { return const_cast<TText*>(static_cast<const TSideTexts*>(this)->Find(slot)); }
  // A new, empty text for slot (which holds none).
  TText& Add(TSideText slot) {
    if (!hasFirst_) {
      Construct(firstText_, slot);
      firstSlot_ = slot;
      hasFirst_ = true;
      return firstText_;
    }
    auto node = std::make_unique<TNode>(slot);
    node->next = std::move(head_);
    head_ = std::move(node);
    return head_->text;
  }

  std::unique_ptr<TNode> head_;
  TSideText firstSlot_ = TSideText::Deprecated;
  bool hasFirst_ = false;
  TText firstText_;
};

}  // namespace qor
