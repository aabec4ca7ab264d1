/*
 * Decides whether a property counts as an event, keeps the list of known delegate type names, and
 * parses Pascal names that may carry generic arguments. The delegate list is an immutable snapshot
 * swapped under a mutex; a load builds a new one from a text file, using the current language's
 * validator to filter the lines. The generics-aware validator makes a fresh parser for each
 * question. A synchronizer follows the language mode, setting the tokenizer flags and the
 * validator factory. Initialization registers the default delegate resource that a later load may
 * need, and leaves the list empty until that load runs.
 */
#include "codemodel/pascal/DelphiExplorerSupport.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/PascalReservedWords.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

// ============================================================================
// event recognition
// ============================================================================

bool IsKnownEventType(const TPropertyItem& property, const TStrings* localProcTypes, bool fixEvents) {
  // The tests run from the cheapest to the loosest: a multicast property needs no lookup, and the
  // spelling of the property name is consulted last.
  if (property.IsMulticast()) return true;
  const StringView typeName = property.DataNameField();
  // A type that maps to anything but a user type is rejected here, so not even an On-style name
  // can make such a property an event.
  if (PascalDataTypeOf(typeName) != TDataType::dtUser) return false;
  if (IsGlobalDelegate(typeName)) return true;
  // The lists below look strings up: the name is made one only for them.
  String typeText;
  if (localProcTypes != nullptr && localProcTypes->Count() > 0) {
    typeText.assign(typeName);
    if (localProcTypes->IndexOf(typeText) >= 0) return true;
  }
  if (const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel()) {
    typeText.assign(typeName);
    if (model->IsKnownTypeName(typeText)) return true;
  }
  // From here on the type is unknown. The guess by name is made only on request through fixEvents,
  // and a default array property is excluded from it.
  if (!fixEvents || property.HasPropertyDirective(prDefaultArray)) return false;
  const StringView name = property.Name();
  // The third character must exist and must not be a lower-case ASCII letter: OnClick passes,
  // while Once fails on its c and On is too short. The test is case-sensitive, so onClick fails as
  // well.
  return name.size() >= 3 && name[0] == u'O' && name[1] == u'n' && !(name[2] >= u'a' && name[2] <= u'z');
}

// ============================================================================
// global delegates
// ============================================================================

TGlobalDelegateList::TGlobalDelegateList(std::vector<String> names) : names_(std::move(names)) {
  // The names keep their spelling and order in names_, while keys_ holds an upper-cased, sorted
  // copy without duplicates. Contains does a binary search on keys_, so the sort must stay in step
  // with CompareKeyToName.
  keys_.reserve(names_.size());
  for (const String& name : names_) keys_.push_back(AnsiUpperCase(name));
  std::sort(keys_.begin(), keys_.end());
  keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

namespace {

// Orders an upper-cased key against a name as the key would order against
// AnsiUpperCase(name) (code unit by code unit, then length), without
// building the upper-cased copy.
int CompareKeyToName(const String& key, StringView name) {
  // Only the common prefix is compared here; if it matches, the shorter text sorts first. Key TFOO
  // against tfoobar agrees over four characters, then 4 < 7 gives -1.
  const size_t n = std::min(key.size(), name.size());
  for (size_t i = 0; i < n; ++i) {
    const Char upper = ToUpper(name[i]);
    if (key[i] != upper) return key[i] < upper ? -1 : 1;
  }
  if (key.size() == name.size()) return 0;
  return key.size() < name.size() ? -1 : 1;
}

}  // namespace

bool TGlobalDelegateList::Contains(StringView name) const {
  if (keys_.empty() || name.empty()) return false;
  // The search yields the first key that does not sort before the name. That key may be a larger
  // one, or the end of the list, so equality is tested separately.
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), name,
                                   [](const String& key, StringView n) { return CompareKeyToName(key, n) < 0; });
  return at != keys_.end() && CompareKeyToName(*at, name) == 0;
}

namespace {

// One shared empty list stands in for "no list", which keeps the published pointer non-null.
const std::shared_ptr<const TGlobalDelegateList>& EmptyDelegateList() {
  static const std::shared_ptr<const TGlobalDelegateList> empty = std::make_shared<const TGlobalDelegateList>();
  return empty;
}

// The published snapshot: readers take a copy of the pointer, a load swaps
// in a new list. The swap is guarded by a mutex held only for the pointer
// copy (the standard library's atomic shared_ptr hides its lock from the
// thread checker).
struct DelegateSlot {
  std::mutex mutex;
  std::shared_ptr<const TGlobalDelegateList> list = EmptyDelegateList();
};

DelegateSlot& Delegates() {
  static DelegateSlot slot;
  return slot;
}

TOpenFileHandlerSlot& Opener() {
  static TOpenFileHandlerSlot opener;
  return opener;
}

}  // namespace

// The caller gets its own reference, so the list it reads stays alive and unchanged even if
// another thread publishes a new one meanwhile.
std::shared_ptr<const TGlobalDelegateList> GlobalDelegates() {
  DelegateSlot& slot = Delegates();
  std::lock_guard lock(slot.mutex);
  return slot.list;
}

void SetGlobalDelegates(std::shared_ptr<const TGlobalDelegateList> list) {
  // Null is accepted as a request to empty the list. Replacing it here lets IsGlobalDelegate
  // dereference the snapshot without a check.
  if (!list) list = EmptyDelegateList();
  DelegateSlot& slot = Delegates();
  // Declared outside the inner block so that it outlives the lock; freeing a long list then does
  // not hold up readers.
  std::shared_ptr<const TGlobalDelegateList> previous;
  {
    std::lock_guard lock(slot.mutex);
    previous = std::move(slot.list);
    slot.list = std::move(list);
  }
  // The previous list goes here, outside the lock, unless a reader holds it.
}

// The temporary pointer lasts until the end of the full expression, so the list cannot be freed
// during the lookup.
bool IsGlobalDelegate(StringView name) { return GlobalDelegates()->Contains(name); }

// Each line gives at most one name: the text before the first "=", trimmed. A line "TFoo = x"
// yields TFoo, and "=x" yields nothing. Names the validator refuses are dropped silently, and
// duplicates stay until the list builds its keys.
std::vector<String> ParseGlobalDelegateLines(const TStrings& lines, const TIdentifierValidator& validator) {
  std::vector<String> names;
  const int count = lines.Count();
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    String line = lines.Get(i);
    const size_t eq = line.find(u'=');
    if (eq != String::npos) line.erase(eq);
    String name = Trim(line);
    if (!name.empty() && validator.IsValidTypeName(ckDelegate, name)) names.push_back(std::move(name));
  }
  return names;
}

String GlobalDelegatesFileName() {
  const String dir = SharedDataDir();
  // An empty result tells callers that there is no shared folder: loading is then skipped, and
  // editing throws.
  if (dir.empty()) return String();
  return IncludeTrailingPathDelimiter(dir) + kGlobalDelegatesFile;
}

// Publishing is the last step, so a failure while creating, reading or parsing the file is
// reported and leaves the previous list in force.
void LoadGlobalDelegatesFrom(const String& fileName) {
  try {
    // A missing file is first created from the built-in resource, which InitDelphiExplorerSupport
    // must have registered by then. An existing file is left as it is.
    if (!FileExists(fileName)) WriteFileAtomic(fileName, LoadResource(kGlobalDelegatesResource));
    TStringList lines;
    {
      std::unique_ptr<TTextString> text = TTextString::FromFile(fileName);
      String line;
      while (!text->Eof()) {
        text->ReadLine(line);
        lines.Add(line);
      }
    }
    // Held as a shared pointer so that the validator survives the parse even if the language
    // replaces its own. Which names pass depends on that validator, and so on the language mode at
    // the time of loading.
    std::shared_ptr<TIdentifierValidator> validator;
    if (const TPascalLanguage* pascal = PascalLanguage()) validator = pascal->GetIdentifierValidator();
    if (!validator) validator = std::make_shared<TPascalIdentValidator>();
    SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(ParseGlobalDelegateLines(lines, *validator)));
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void LoadGlobalDelegates() {
  String fileName;
  // Finding the folder can fail too, and LoadGlobalDelegatesFrom guards only its own body, so this
  // step has its own handler.
  try {
    fileName = GlobalDelegatesFileName();
  } catch (const std::exception& e) {
    HandleException(e);
    return;
  }
  if (!fileName.empty()) LoadGlobalDelegatesFrom(fileName);
}

// Unlike loading, this lets errors reach the caller, and it does not create a missing file.
void EditGlobalDelegates() {
  const String fileName = GlobalDelegatesFileName();
  if (fileName.empty() || !FileExists(fileName)) {
    throw EQoToolsException(String(kGlobalDelegatesNotFound) + u"\r\n" + fileName);
  }
  Opener().Get()(fileName);
}

TOpenFileHandler SetGlobalDelegatesOpenHandler(TOpenFileHandler handler) {
  return Opener().Exchange(std::move(handler));
}

// ============================================================================
// TPascalGenericsIdentValidator
// ============================================================================

namespace {

// The tokenizer of a name parser, a base of its own so that it exists
// before the context that forwards to it.
struct TNameTokenizer {
  explicit TNameTokenizer(StringView text) : NameTokenizer(text) {}
  TPascalTokenizer NameTokenizer;
};

// One parse of a name: the tokenizer over the text, the generics-aware
// reader and the reader's context. Made per question, so the validator
// itself stays free of state. As a context it is the silent default (any
// error aborts the parse) with the name checks of the validator.
class TNameParser final : private TNameTokenizer, public TDefaultTokenizerContext {
 public:
  TNameParser(const TPascalGenericsIdentValidator& validator, StringView text, bool validate)
      : TNameTokenizer(text), TDefaultTokenizerContext(NameTokenizer), validator_(validator), validate_(validate) {
    NameTokenizer.SetNumberMode(true);
    NameTokenizer.SetAmpersandEscapes(true);
    // A non-owning pointer: the reader lives inside this object.
    helper_ = std::make_unique<TPascalGenericsTokenizerHelper>(
        NameTokenizer, std::shared_ptr<ITokenizerContext>(std::shared_ptr<void>(), this));
  }

  // The path read to the end of the text.
  bool ReadPath(TGenericIdentPath& path) {
    try {
      helper_->ReadIdentPath(path, true, false);
      // Stopping at a complete path is not enough: text left over after it makes the whole name
      // invalid.
      return NameTokenizer.TokenKind() == TTokenKind::End;
    } catch (const Exception&) {
      // Parts read before the error are discarded, so a failed parse never hands back half a path.
      path.clear();
      return false;
    }
  }

  // Type names separated by "," to the end of the text.
  bool ReadTypeNames(std::vector<String>& names) {
    try {
      for (;;) {
        // After a type name the tokenizer stands on the token that follows it, which must be the
        // end or a comma. On failure names may already hold earlier entries, so callers must go by
        // the return value.
        names.push_back(helper_->NextTypeName());
        if (NameTokenizer.TokenKind() == TTokenKind::End) return true;
        if (!NameTokenizer.TokenIs(u",")) return false;
      }
    } catch (const Exception&) {
      return false;
    }
  }

  // ---- ITokenizerContext (the rest is the default's)
  void CheckBracketAfterKeyword(Char openChar) override {
    // A bracket other than "<" gets the ordinary name check, which does nothing when validation is
    // off. The reserved-word test below applies to "<" in either case.
    if (openChar != u'<') {
      ValidateName();
      return;
    }
    const String& word = NameTokenizer.TokenText();
    const TPascalLanguage* pascal = PascalLanguage();
    // Without a Pascal language there is no word list to consult, and the word is let through.
    if (pascal == nullptr || !pascal->IsReservedWord(word)) return;
    static constexpr const Char* kAllowed[] = {u"class", u"record", u"operator", u"constructor", u"string"};
    for (const Char* allowed : kAllowed) {
      if (SameText(word, allowed)) return;
    }
    Error(String());
  }
  void ValidateName() override {
    // With validate_ off, names are split by structure alone; the splitting methods use this so
    // that unusual names can still be taken apart.
    if (validate_ && !validator_.IsValidIdentifierEx(NameTokenizer.TokenText(), false)) Error(String());
  }

 private:
  const TPascalGenericsIdentValidator& validator_;
  std::unique_ptr<TPascalGenericsTokenizerHelper> helper_;
  bool validate_;
};

bool IsBlank(const String& text) {
  // Empty text counts as blank, as do control characters, since everything up to the space is
  // accepted.
  return std::all_of(text.begin(), text.end(), [](Char c) { return c <= u' '; });
}

}  // namespace

// True guarantees at least one part in path, which is why callers may use front() and back()
// without checking.
bool TPascalGenericsIdentValidator::ParsePath(const String& text, bool validate, TGenericIdentPath& path) const {
  path.clear();
  if (text.empty()) return false;
  TNameParser parser(*this, text, validate);
  return parser.ReadPath(path) && !path.empty();
}

String TPascalGenericsIdentValidator::GetUnqualifiedName(const String& name) const {
  TGenericIdentPath path;
  // A name that does not parse is returned unchanged rather than as an empty string.
  if (!ParsePath(name, false, path)) return name;
  const TGenericIdentifer& last = path.back();
  return TCodeItem::FormatGenericName(last.Name, last.ArgCount);
}

bool TPascalGenericsIdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  if (name.empty()) return false;
  TGenericIdentPath path;
  switch (kind) {
    case ckMethod:
      // The whole text must form a single part; its bare name, without the generic arguments, then
      // goes through the plain Pascal rules for methods.
      return ParsePath(name, true, path) && path.size() == 1 &&
             TPascalIdentValidator::IsValidName(ckMethod, path.front().Name);
    case ckResClause:
      // A resolution clause needs a qualifier as well as a name, so a path of one part fails. The
      // first part is held to the field name rules, the later ones to the identifier check.
      if (!ParsePath(name, true, path) || path.size() < 2) return false;
      if (!TPascalIdentValidator::IsValidName(ckField, path.front().Name)) return false;
      for (size_t i = 1; i < path.size(); ++i) {
        if (!IsValidIdentifierEx(path[i].Name, false)) return false;
      }
      return true;
    default: return TPascalIdentValidator::IsValidName(kind, name);
  }
}

bool TPascalGenericsIdentValidator::IsValidTypeName(TCodeItemKind kind, const String& name) const {
  // The range test relies on the order of the enumerators between ckClass and ckRecord; inserting
  // a kind there brings it under this rule. Qualified names fail because the path must have one
  // part.
  if (kind == ckDelegate || (kind >= ckClass && kind <= ckRecord)) {
    TGenericIdentPath path;
    return ParsePath(name, true, path) && path.size() == 1;
  }
  return TPascalIdentValidator::IsValidTypeName(kind, name);
}

bool TPascalGenericsIdentValidator::IsValidNamespaceName(const String& name) const {
  if (name.empty()) return false;
  TNameParser parser(*this, name, true);
  std::vector<String> names;
  // The name is read as a comma-separated list that must come out with exactly one entry, so "A,B"
  // is refused.
  return parser.ReadTypeNames(names) && names.size() == 1;
}

void TPascalGenericsIdentValidator::SplitGenericName(const String& name, String& baseName, int& isGeneric,
                                                     String& typeParams) const {
  TGenericIdentPath path;
  // An unparsable name is treated as a plain one: it becomes the base name whole, with no type
  // parameters.
  if (!ParsePath(name, false, path)) {
    baseName = name;
    isGeneric = 0;
    typeParams.clear();
    return;
  }
  const int count = static_cast<int>(path.size());
  const TGenericIdentifer& last = path.back();
  // Only the arguments of the last part are split off. For a path of A and B<T>, the base name is
  // A.B, and isGeneric receives the argument count 1 rather than a mere flag.
  baseName = count > 1 ? JoinIdentPath(path, count - 1) + u"." + last.Name : last.Name;
  typeParams = last.Args;
  isGeneric = last.ArgCount;
}

bool TPascalGenericsIdentValidator::SplitQualifiedName(const String& name, int, String& namePart,
                                                       String& qualifier) const {
  TGenericIdentPath path;
  if (!ParsePath(name, false, path)) {
    qualifier.clear();
    namePart = name;
    return false;
  }
  const int count = static_cast<int>(path.size());
  // With a single part there is nothing to join in front of it, so the result is false although
  // namePart is still filled in. The integer parameter has no effect here.
  qualifier = JoinIdentPath(path, count - 1);
  namePart = path.back().Name + path.back().Args;
  return !qualifier.empty() && !namePart.empty();
}

bool TPascalGenericsIdentValidator::SplitNameListInto(const String& text, TStrings& strings) const {
  // Blank text is a valid empty list and leaves strings as it was. Otherwise success appends to
  // the existing entries, while failure clears them all.
  if (IsBlank(text)) return true;
  TNameParser parser(*this, text, true);
  // Names are gathered locally first, so strings never receives part of a faulty list.
  std::vector<String> names;
  if (!parser.ReadTypeNames(names)) {
    strings.Clear();
    return false;
  }
  for (const String& n : names) strings.Add(n);
  return true;
}

// ============================================================================
// the synchronizer
// ============================================================================

bool ModeHasAmpersandEscapes(TDelphiLanguageMode mode) { return mode != dlmDelphi7Win32; }

bool ModeHasTokenizerGenerics(TDelphiLanguageMode mode) {
  // The range depends on the order of the mode enumerators; a mode outside it has to be named
  // separately, as dlmDelphiDotNet2 is.
  return (mode >= dlmD2009Win32 && mode <= dlmDelphi10_2Win32) || mode == dlmDelphiDotNet2;
}

namespace {

// A plain function, so that its address can tell the synchronizer's destructor whether the
// installed factory is this one.
std::shared_ptr<TIdentifierValidator> ValidatorOfMode(TDelphiLanguageMode mode) {
  if (ModeHasTokenizerGenerics(mode)) return std::make_shared<TPascalGenericsIdentValidator>();
  return std::make_shared<TPascalIdentValidator>();
}

}  // namespace

TTokenizerSynchronizer::TTokenizerSynchronizer(TPascalLanguage* language) : TLanguageObserver(language) {
  // Applies the current mode at once instead of waiting for the first change. Called from a
  // constructor, this runs the version of this class, even for a derived object.
  LanguageChanged();
}

TTokenizerSynchronizer::~TTokenizerSynchronizer() {
  if (auto* pascal = dynamic_cast<TPascalLanguage*>(Language())) {
    // The factory is removed only if it is still the one installed here, so one set by other code
    // survives. The cast also copes with a null language.
    if (pascal->ValidatorFactory() == &ValidatorOfMode) pascal->SetValidatorFactory(nullptr);
  }
}

void TTokenizerSynchronizer::LanguageChanged() {
  // Both tokenizer flags are stored before the factory is installed and before the base class is
  // told, so those later steps already see the new mode's settings.
  const TDelphiLanguageMode mode = DelphiLanguageMode();
  {
    SharedLockGuard lock;
    PascalAmpersandEscapes.store(ModeHasAmpersandEscapes(mode));
    PascalGenerics.store(ModeHasTokenizerGenerics(mode));
  }
  // The language makes the validator of each mode itself, before it tells
  // anyone of the change (nothing when the factory is in place already).
  if (auto* pascal = dynamic_cast<TPascalLanguage*>(Language())) pascal->SetValidatorFactory(&ValidatorOfMode);
  TLanguageObserver::LanguageChanged();
}

// ============================================================================
// start-up and shut-down
// ============================================================================

namespace {

constexpr auto kDelphiReservedWords = PascalReservedWords<kParserReservedWords>();
// Stops the build if the merged word list changes size, so an addition or a loss has to be
// acknowledged here.
static_assert(kDelphiReservedWords.size() == 69);

std::unique_ptr<TTokenizerSynchronizer>& SynchronizerSlot() {
  static std::unique_ptr<TTokenizerSynchronizer> slot;
  return slot;
}

}  // namespace

std::span<const Char* const> DelphiReservedWords() { return kDelphiReservedWords; }

void InitDelphiExplorerSupport() {
  RegisterResource(kGlobalDelegatesResource, kDefaultGlobalDelegates);
  TPascalLanguage* pascal = PascalLanguage();
  if (pascal != nullptr) {
    for (const Char* word : kDelphiReservedWords) pascal->AddReservedWord(word);
  }
  std::unique_ptr<TTokenizerSynchronizer>& slot = SynchronizerSlot();
  // The first call starts with an empty delegate list and creates the synchronizer. A repeated
  // call keeps the list and acts on the synchronizer only when the language object differs.
  if (!slot) {
    SetGlobalDelegates(nullptr);
    slot = std::make_unique<TTokenizerSynchronizer>(pascal);
  } else if (slot->Language() != pascal) {
    slot->SetLanguage(pascal);
    // The flags and the factory belong to the language being observed, so they are applied again
    // right after the switch.
    slot->LanguageChanged();
  }
}

void DoneDelphiExplorerSupport() {
  // The synchronizer's destructor works on the language, so this must run while that language
  // still exists.
  SynchronizerSlot().reset();
  SetGlobalDelegates(nullptr);
}

// Null before initialization and after shutdown; the slot keeps ownership, so callers must not
// delete the result.
TTokenizerSynchronizer* PascalTokenizerSynchronizer() { return SynchronizerSlot().get(); }

}  // namespace qor
