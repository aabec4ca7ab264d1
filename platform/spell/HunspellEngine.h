// The production spell-check engine: Hunspell (libhunspell) with a dictionary
// of the system's dictionary folders.
//
// A dictionary is a pair of files NAME.aff (affix rules, encoding, suggestion
// tables) and NAME.dic (the words), named after the language ("en_US").
// FindHunspellDictionary looks for the pair in a list of folders, the first
// folder holding both wins. StandardDictionaryFolders is the list the
// system's own spelling tools search, in this order:
//   every folder of $DICPATH (':'-separated, absolute folders only),
//   <local application data>/hunspell ($XDG_DATA_HOME, ~/.local/share),
//   /usr/local/share/hunspell, /usr/share/hunspell, /usr/share/myspell,
//   /usr/share/myspell/dicts.
// Debian's hunspell-en-us installs /usr/share/hunspell/en_US.{aff,dic}.
//
// When no folder holds the dictionary there is no engine: the caller turns
// spelling off and shows NoDictionaryMessage once. Nothing here falls back to
// accepting every word.
//
// Words reach Hunspell in the dictionary's encoding (its SET line): UTF-8,
// ISO8859-1 or Windows-1252 (microsoft-cp1252). A word that the encoding
// cannot hold (or that holds a lone surrogate) is denied and has no
// suggestions; Add ignores it. Another encoding is refused when the
// dictionary is opened.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/text/String.h"
#include "platform/spell/SpellEngine.h"

class Hunspell;

namespace qor {

struct THunspellDictionary {
  String language;  // "en_US"
  String affFile;
  String dicFile;
};

// The folders listed above, without trailing '/', in order, without
// duplicates; a folder that does not exist is left out.
std::vector<String> StandardDictionaryFolders();

// The first folder of folders holding language + ".aff" and language +
// ".dic" as regular files; false when none does. A language holding '/' or
// starting with '.' names no dictionary.
[[nodiscard]] bool FindHunspellDictionary(const String& language, const std::vector<String>& folders,
                                          THunspellDictionary& found);

// "Spelling is off: no dictionary for <language> was found in <folders,
// comma-separated, or "no dictionary folder">. Install a Hunspell dictionary
// for it (on Debian, hunspell-en-us for en_US)."
String NoDictionaryMessage(const String& language, const std::vector<String>& folders);

class HunspellEngine final : public SpellEngine {
 public:
  // Loads the dictionary. Raises ESpellError naming the file when either
  // file cannot be read, or naming the encoding when it is not one of the
  // three above.
  explicit HunspellEngine(const THunspellDictionary& dictionary);
  ~HunspellEngine() override;

  // FindHunspellDictionary, then the engine; nullptr when there is no
  // dictionary (ESpellError when there is one that cannot be loaded).
  static std::unique_ptr<HunspellEngine> Open(const String& language, const std::vector<String>& folders);

  String Description() const override;
  bool Check(StringView word) override;
  std::vector<String> Suggest(StringView word, int max) override;
  void Add(StringView word) override;
  void Remove(StringView word) override;

  const THunspellDictionary& Dictionary() const { return dictionary_; }

 private:
  enum class TEncoding { Utf8, Latin1, Windows1252 };
  // False when the encoding cannot hold the word.
  bool Encode(StringView word, std::string& out) const;
  String Decode(const std::string& bytes) const;

  THunspellDictionary dictionary_;
  TEncoding encoding_ = TEncoding::Utf8;
  std::unique_ptr<Hunspell> hunspell_;
};

}  // namespace qor
