/*
 * Checks the spelling of UTF-16 words with the Hunspell library, which works on bytes in the
 * encoding its dictionary names. The folder functions locate a pair of .aff and .dic files; the
 * constructor loads the pair and settles the encoding once. After that Check, Suggest, Add and
 * Remove pass their word through Encode, and suggestions come back through Decode. A word that
 * Encode refuses never reaches the library.
 */
#include "platform/spell/HunspellEngine.h"

#include <hunspell.hxx>

#include <algorithm>
#include <cstdio>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

bool IsAbsoluteFolder(const String& dir) { return !dir.empty() && dir[0] == u'/'; }

// The root folder keeps its slash: "//" shrinks to "/", not to an empty string.
String WithoutTrailingSlash(String dir) {
  while (dir.size() > 1 && dir.back() == u'/') dir.pop_back();
  return dir;
}

// Existence does not show that the process may read the file, so it is opened once and closed
// again.
bool Readable(const String& path) {
  if (!FileExists(path)) return false;
  std::FILE* f = std::fopen(ToFileNameBytes(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A high surrogate directly followed by a low one counts as a pair and is skipped. Any other
// surrogate would become U+FFFD in ToUtf8, and Hunspell would be asked about a different word.
bool HasLoneSurrogate(StringView s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    Char c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

// The order is the priority, as FindHunspellDictionary takes the first match: DICPATH, then the
// user's data folder, then the system folders.
std::vector<String> StandardDictionaryFolders() {
  std::vector<String> candidates;
  String dicPath = GetEnvironmentVariable(u"DICPATH");
  std::size_t start = 0;
  // The <= lets the part after the last colon through; start then becomes size() + 1 and ends the
  // loop. Empty parts, as in "/a::/b", fail the IsAbsoluteFolder test.
  while (start <= dicPath.size()) {
    std::size_t end = dicPath.find(u':', start);
    if (end == String::npos) end = dicPath.size();
    String dir = dicPath.substr(start, end - start);
    if (IsAbsoluteFolder(dir)) candidates.push_back(WithoutTrailingSlash(dir));
    start = end + 1;
  }
  String data = GetEnvironmentVariable(u"XDG_DATA_HOME");
  // A relative XDG_DATA_HOME counts as unset. When HOME is not absolute either, data stays empty
  // and no user folder is added.
  if (!IsAbsoluteFolder(data)) {
    String home = GetEnvironmentVariable(u"HOME");
    data = IsAbsoluteFolder(home) ? WithoutTrailingSlash(home) + u"/.local/share" : String();
  }
  if (!data.empty()) candidates.push_back(WithoutTrailingSlash(data) + u"/hunspell");
  for (const char16_t* dir :
       {u"/usr/local/share/hunspell", u"/usr/share/hunspell", u"/usr/share/myspell", u"/usr/share/myspell/dicts"})
    candidates.emplace_back(dir);

  std::vector<String> folders;
  // Folders are compared by spelling, which is why trailing slashes were removed before: "/a/" and
  // "/a" count once, at the first place.
  for (String& dir : candidates)
    if (DirectoryExists(dir) && std::find(folders.begin(), folders.end(), dir) == folders.end())
      folders.push_back(std::move(dir));
  return folders;
}

bool FindHunspellDictionary(const String& language, const std::vector<String>& folders, THunspellDictionary& found) {
  // The language becomes part of a file name, so it must not lead into another folder or cut the
  // path short with a null character. On false, found is left unchanged.
  if (language.empty() || language[0] == u'.' || language.find(u'/') != String::npos ||
      language.find(u'\0') != String::npos)
    return false;
  for (const String& folder : folders) {
    if (folder.empty()) continue;
    String base = WithoutTrailingSlash(folder) + u"/" + language;
    // Both files must lie in the same folder; one that has only the .aff or the .dic is passed
    // over.
    if (FileExists(base + u".aff") && FileExists(base + u".dic")) {
      found = THunspellDictionary{language, base + u".aff", base + u".dic"};
      return true;
    }
  }
  return false;
}

String NoDictionaryMessage(const String& language, const std::vector<String>& folders) {
  String where;
  for (const String& f : folders) {
    if (!where.empty()) where += u", ";
    where += f;
  }
  if (where.empty()) where = u"no dictionary folder";
  String package = u"hunspell-" + ToLower(language);
  // Debian package names have neither capitals nor underscores: en_US gives hunspell-en-us.
  std::replace(package.begin(), package.end(), u'_', u'-');
  return u"Spelling is off: no dictionary for " + language + u" was found in " + where +
         u". Install a Hunspell dictionary for it (on Debian, " + package + u" for " + language + u").";
}

HunspellEngine::HunspellEngine(const THunspellDictionary& dictionary) : dictionary_(dictionary) {
  // Tested before loading so that the error can name the file that failed.
  for (const String* file : {&dictionary_.affFile, &dictionary_.dicFile})
    if (!Readable(*file)) throw ESpellError(u"Cannot read the dictionary file " + *file);
  hunspell_ = std::make_unique<Hunspell>(ToFileNameBytes(dictionary_.affFile).c_str(),
                                         ToFileNameBytes(dictionary_.dicFile).c_str());
  // Dictionaries spell the same encoding differently, so case, hyphens and underscores are
  // levelled first: "ISO8859-1" and "iso-8859-1" both become ISO88591.
  String name = ToUpper(FromUtf8(hunspell_->get_dict_encoding()));
  name.erase(std::remove_if(name.begin(), name.end(), [](Char c) { return c == u'-' || c == u'_'; }), name.end());
  if (name == u"UTF8")
    encoding_ = TEncoding::Utf8;
  else if (name == u"ISO88591")
    encoding_ = TEncoding::Latin1;
  else if (name == u"MICROSOFTCP1252" || name == u"CP1252" || name == u"WINDOWS1252")
    encoding_ = TEncoding::Windows1252;
  else
    throw ESpellError(u"The dictionary " + dictionary_.affFile + u" uses the encoding " +
                      FromUtf8(hunspell_->get_dict_encoding()) + u", which is not supported");
}

// Deleting through std::unique_ptr needs the complete Hunspell type, which hunspell.hxx provides
// here.
HunspellEngine::~HunspellEngine() = default;

// Answers nullptr when no folder has the dictionary; one that is found but unreadable or in an
// unsupported encoding throws ESpellError from the constructor.
std::unique_ptr<HunspellEngine> HunspellEngine::Open(const String& language, const std::vector<String>& folders) {
  THunspellDictionary found;
  if (!FindHunspellDictionary(language, folders, found)) return nullptr;
  return std::make_unique<HunspellEngine>(found);
}

String HunspellEngine::Description() const { return dictionary_.language + u" (" + dictionary_.dicFile + u")"; }

// On false, out may hold the characters before the one that has no byte, so callers use it only on
// true.
bool HunspellEngine::Encode(StringView word, std::string& out) const {
  out.clear();
  if (word.empty() || HasLoneSurrogate(word) || word.find(u'\0') != StringView::npos) return false;
  switch (encoding_) {
    case TEncoding::Utf8: out = ToUtf8(word); return true;
    case TEncoding::Latin1:
      for (Char c : word) {
        if (c > 0xFF) return false;
        out.push_back(static_cast<char>(c));
      }
      return true;
    case TEncoding::Windows1252:
      for (Char c : word) {
        // For example, U+2019, the curly apostrophe, becomes byte 0x92.
        int b = AnsiByteOf(c);
        if (b < 0) return false;
        out.push_back(static_cast<char>(b));
      }
      return true;
  }
  return false;
}

String HunspellEngine::Decode(const std::string& bytes) const {
  switch (encoding_) {
    case TEncoding::Utf8: return FromUtf8(bytes);
    case TEncoding::Latin1: {
      String s;
      // The unsigned loop variable matters where char is signed: 0xE9 would otherwise widen to
      // 0xFFE9.
      for (unsigned char b : bytes) s.push_back(static_cast<Char>(b));
      return s;
    }
    case TEncoding::Windows1252: return FromAnsi(bytes);
  }
  return String();
}

// False also covers words the dictionary's encoding cannot express.
bool HunspellEngine::Check(StringView word) {
  std::string bytes;
  return Encode(word, bytes) && hunspell_->spell(bytes);
}

std::vector<String> HunspellEngine::Suggest(StringView word, int max) {
  std::vector<String> out;
  std::string bytes;
  if (!Encode(word, bytes)) return out;
  for (const std::string& s : hunspell_->suggest(bytes)) {
    // The limit counts suggestions kept, not those dropped below; a negative max means no limit.
    if (max >= 0 && static_cast<int>(out.size()) >= max) break;
    String w = Decode(s);
    if (!w.empty() && w != word && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(std::move(w));
  }
  return out;
}

// Hunspell holds added words in memory and leaves the .dic file as it is, so they last as long as
// this engine. A word that cannot be encoded is ignored without notice.
void HunspellEngine::Add(StringView word) {
  std::string bytes;
  if (Encode(word, bytes)) hunspell_->add(bytes);
}

void HunspellEngine::Remove(StringView word) {
  std::string bytes;
  if (Encode(word, bytes)) hunspell_->remove(bytes);
}

}  // namespace qor
