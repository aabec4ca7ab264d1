// Helpers of the spell checker tests: a recording popup menu and a scripted
// spelling dialog.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "tools/spell/LiveSpeller.h"
#include "tools/spell/SpellCheckers.h"

namespace qor::test {

// A popup menu that records what it was given and answers a scripted choice.
class RecordingMenus final : public TSpellPopupMenuFactory {
 public:
  struct Item {
    String caption;
    bool hasSubItems;
    bool enabled;
    int tag;
    int parent;  // index into items, -1 at the top
  };
  // A component that counts its own end.
  class Menu final : public TComponent {
   public:
    Menu(TComponent* owner, int* freed) : TComponent(owner), freed_(freed) {}
    ~Menu() override { ++*freed_; }

   private:
    int* freed_;
  };

  TComponent* CreateMenu(TComponent* owner) override {
    ++created;
    items.clear();
    handles.clear();
    return new Menu(owner, &freed);
  }
  TComponent* AddItem(TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                      TComponent* parent) override {
    int parentIndex = -1;
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (handles[i] == parent) parentIndex = static_cast<int>(i);
    items.push_back({caption, hasSubItems, enabled, tag, parentIndex});
    handles.push_back(new TComponent(menu));
    return handles.back();
  }
  void DoMenu(TComponent*, int x, int y, int& tag, String& caption) override {
    lastX = x;
    lastY = y;
    tag = chosenTag;
    caption = chosenCaption;
  }
  // The captions, a sub-item written "Parent/Caption".
  std::vector<String> Captions() const {
    std::vector<String> out;
    for (const Item& i : items)
      out.push_back(i.parent >= 0 ? items[static_cast<std::size_t>(i.parent)].caption + u"/" + i.caption : i.caption);
    return out;
  }
  void Choose(int tag, const String& caption = String()) {
    chosenTag = tag;
    chosenCaption = caption;
  }

  std::vector<Item> items;
  std::vector<TComponent*> handles;
  int created = 0;
  int freed = 0;
  int chosenTag = 0;
  String chosenCaption;
  int lastX = 0, lastY = 0;
};

// Answers the prompts from a queue (an empty queue fails the test and
// cancels) and records each prompt's word and suggestions.
class ScriptedSpellingDialog final : public TSpellingDialog {
 public:
  TSpellAnswer Ask(const TSpellPrompt& prompt) override {
    words.push_back(prompt.word);
    prompts.push_back(prompt);
    if (onAsk) onAsk(prompt);
    if (answers.empty()) {
      ADD_FAILURE() << "no answer left for " << ToUtf8(prompt.word);
      return {TSpellAction::Cancel, String()};
    }
    TSpellAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Answer(TSpellAction action, const String& replacement = String()) { answers.push_back({action, replacement}); }

  std::deque<TSpellAnswer> answers;
  std::vector<String> words;
  std::vector<TSpellPrompt> prompts;
  std::function<void(const TSpellPrompt&)> onAsk;
};

}  // namespace qor::test
