/*
 * Reads, holds and writes trees of text templates, one XML file per store kind. Constructing a
 * store settles its kind and folder, then loads: a missing file is first created from a registered
 * resource, and a damaged one is replaced in memory by that same resource. Reading turns XML
 * elements into nodes owned by their parents, and saving walks that tree back into a fresh
 * document. The damaged flag links the two, since it makes the next save keep the unreadable file.
 * InitSurrounds has to register the resources before a store needs its default.
 */
#include "wizards/templates/Surrounds.h"

#include <utility>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/data/EmbeddedData.h"

namespace qor {

namespace {

// Indexed directly by the kind, so the rows must stay in the order of TEmbraceStoreKind.
constexpr TEmbraceStoreKindInfo kKindInfo[kEmbraceStoreKindCount] = {
    {u"EmbraceTemplates.xml", u"DEFAULT_SURROUNDS", u"Surround templates", u"Surrounds"},
    {u"DocToolsTemplates.xml", u"DEFAULT_DOCTOOLS", u"Documentation templates", u"DocTools"},
    {u"AttributePresets.xml", u"DEFAULT_ATTRIBUTES", u"Attribute presets", u"Attributes"},
};

constexpr const Char* kCommonMacros[] = {u"token", u"clipboard", u"classname", u"membername"};
constexpr const Char* kDocumentationMacros[] = {u"modulename", u"location",        u"visibility",
                                                u"parameters", u"typename",        u"date",
                                                u"time",       u"_select_entity_", u"_parameter_list_"};

// The position of each name is the numeric value of its style: ReadStyle casts the index to the
// enum and SurroundStyleName indexes with the enum. Reordering either side alone would change the
// meaning of stored files.
constexpr const Char* kStyleNames[] = {u"stsDefault", u"stsSingleLine", u"stsMultiLine"};

constexpr const Char* kRootElement = u"snippets";
constexpr const Char* kNodeElement = u"node";
constexpr const Char* kSnippetElement = u"snippet";

std::uint8_t ReadLanguage(const String& value) {
  if (AnsiSameText(value, u"pascal")) return kTemplatePascal;
  if (AnsiSameText(value, u"C#")) return kTemplateCSharp;
  return kTemplateAllLanguages;
}

// A present style attribute decides alone, even when its value is unknown: style="other" with
// singleline="True" gives stsDefault, not stsSingleLine.
TSurroundTemplateStyle ReadStyle(const TDictionary& attributes) {
  if (!attributes.Contains(u"style")) {
    return attributes.GetBool(u"singleline", false) ? TSurroundTemplateStyle::stsSingleLine
                                                    : TSurroundTemplateStyle::stsDefault;
  }
  const String value = attributes.GetValue(u"style");
  for (int i = 0; i < 3; ++i) {
    if (AnsiSameText(value, kStyleNames[i])) return static_cast<TSurroundTemplateStyle>(i);
  }
  return TSurroundTemplateStyle::stsDefault;
}

std::unique_ptr<TEmbraceSnippet> ReadTemplate(const TDictionary& a, const String& name) {
  auto t = std::make_unique<TEmbraceSnippet>(name);
  t->Language = ReadLanguage(a.GetValue(u"language"));
  t->Indent = a.GetInt(u"indent", 1);
  t->Prefix = UnescapeLineBreaks(a.GetValue(u"prefix"));
  t->Postfix = UnescapeLineBreaks(a.GetValue(u"postfix"));
  t->Style = ReadStyle(a);
  // The fallback is true although a newly constructed template starts with false, which is why
  // WriteTemplate writes this attribute even when it is false.
  t->WordSelect = a.GetBool(u"wordselect", true);
  t->SelectEntity = a.GetBool(u"selectentity", false);
  t->CorrectQuotes = a.GetBool(u"correctquotes", false);
  return t;
}

// The folders and templates of element into node (the reader limits the
// depth, so recursion is bounded).
void ReadChildren(const TXMLElement& element, TEmbraceSnippetNode& node) {
  for (int i = 0; i < element.GetChildCount(); ++i) {
    const TXMLElement* child = element.GetChild(i);
    const bool isFolder = TXMLElement::IsElementNamed(child, kNodeElement);
    // Whatever is skipped here never enters the tree, so a later Save writes the file without it.
    if (!isFolder && !TXMLElement::IsElementNamed(child, kSnippetElement)) continue;
    const String name = child->Attributes().GetValue(u"name");
    if (name.empty()) continue;
    if (isFolder) {
      // The new folder is attached first and filled afterwards through the pointer AddChild
      // returns, so the tree already owns it if reading its content throws.
      ReadChildren(*child, *node.AddChild(std::make_unique<TEmbraceSnippetNode>(name)));
    } else {
      node.AddChild(ReadTemplate(child->Attributes(), name));
    }
  }
}

void WriteTemplate(const TEmbraceSnippet& t, TXMLElement& element) {
  TDictionary& a = element.Attributes();
  a.Add(u"name", t.Name());
  // No attribute is written for all languages, because ReadLanguage turns a missing value back
  // into that.
  if (t.Language == kTemplatePascal) a.Add(u"language", u"pascal");
  if (t.Language == kTemplateCSharp) a.Add(u"language", u"C#");
  a.AddInt(u"indent", t.Indent);
  if (!t.Prefix.empty()) a.Add(u"prefix", EscapeLineBreaks(t.Prefix));
  if (!t.Postfix.empty()) a.Add(u"postfix", EscapeLineBreaks(t.Postfix));
  a.Add(u"style", SurroundStyleName(t.Style));
  // Redundant beside style, which wins in ReadStyle; it must be derived from Style so that the two
  // attributes cannot disagree.
  a.AddBool(u"singleline", t.Style == TSurroundTemplateStyle::stsSingleLine);
  a.AddBool(u"wordselect", t.WordSelect);
  if (t.SelectEntity) a.AddBool(u"selectentity", true);
  a.AddBool(u"correctquotes", t.CorrectQuotes);
}

// Hidden nodes are written like the others, so saving after FilterLanguage loses no templates.
void WriteChildren(const TEmbraceSnippetNode& node, TXMLElement& element) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TEmbraceSnippetNode* child = node.Child(i);
    if (child->IsTemplate()) {
      WriteTemplate(static_cast<const TEmbraceSnippet&>(*child), *element.AddElement(kSnippetElement));
    } else {
      TXMLElement* folder = element.AddElement(kNodeElement);
      folder->Attributes().Add(u"name", child->Name());
      WriteChildren(*child, *folder);
    }
  }
}

// Searches depth first in child order, so the first match wins. Names may contain dots themselves:
// template "B.C" in folder "A" and template "C" in folder "A.B" both answer to "A.B.C". The hidden
// flag plays no part.
TEmbraceSnippet* FindIn(const TEmbraceSnippetNode& node, StringView fullName, std::uint8_t language) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    TEmbraceSnippetNode* child = node.Child(i);
    if (child->IsTemplate()) {
      auto* t = static_cast<TEmbraceSnippet*>(child);
      if ((t->Language == kTemplateAllLanguages || t->Language == language) && AnsiSameText(t->FullName(), fullName)) {
        return t;
      }
    } else if (TEmbraceSnippet* found = FindIn(*child, fullName, language)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// ---- kinds and languages ---------------------------------------------------------

const TEmbraceStoreKindInfo& EmbraceStoreKindInfo(int kind) {
  if (kind < 0 || kind >= kEmbraceStoreKindCount) {
    throw EQoToolsException(Format(u"Invalid template store kind %d", {kind}));
  }
  return kKindInfo[kind];
}

std::uint8_t TemplateLanguageOf(TSourceLanguageKind kind) {
  return kind == TSourceLanguageKind::lanCSharp ? kTemplateCSharp : kTemplatePascal;
}

String SurroundStyleName(TSurroundTemplateStyle style) {
  const auto index = static_cast<size_t>(style);
  return index < 3 ? String(kStyleNames[index]) : String();
}

// ---- TEmbraceSnippetNode -------------------------------------------------------------

TEmbraceSnippetNode::TEmbraceSnippetNode(StringView name) : name_(name) {}

// Clear and ReleaseChild reset parent_ before a node is destroyed, so parent_ is still set here
// only when the node is deleted directly through a raw pointer. The parent's list entry must then
// be given up with release(), or its unique_ptr would delete this node a second time.
TEmbraceSnippetNode::~TEmbraceSnippetNode() {
  Clear();
  if (parent_ != nullptr) parent_->ReleaseChild(this).release();  // this is being deleted already
}

TEmbraceSnippetNode* TEmbraceSnippetNode::Child(int index) const {
  if (index < 0 || index >= ChildCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return children_[static_cast<size_t>(index)].get();
}

void TEmbraceSnippetNode::AppendChild(std::unique_ptr<TEmbraceSnippetNode> child) {
  if (!child) return;
  if (child->parent_ != nullptr) child->parent_->ReleaseChild(child.get()).release();  // owned by child now
  child->parent_ = this;
  children_.push_back(std::move(child));
}

// AddChild calls this before it gives up the caller's pointer, so a throw leaves ownership with
// the caller. A null child passes, is ignored by AppendChild, and AddChild answers nullptr.
void TEmbraceSnippetNode::CheckNewChild(const TEmbraceSnippetNode* child) const {
  if (child != nullptr && (IsTemplate() || child == this || child->IsAncestorOf(this))) {
    throw EInvalidOperation(u"Invalid parent for a template node");
  }
}

std::unique_ptr<TEmbraceSnippetNode> TEmbraceSnippetNode::ReleaseChild(TEmbraceSnippetNode* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      std::unique_ptr<TEmbraceSnippetNode> owner = std::move(*it);
      children_.erase(it);
      // Without this reset the node would later look for itself in a parent it has left, which may
      // no longer exist.
      owner->parent_ = nullptr;
      return owner;
    }
  }
  return nullptr;
}

std::unique_ptr<TEmbraceSnippetNode> TEmbraceSnippetNode::RemoveChild(TEmbraceSnippetNode* child) {
  return ReleaseChild(child);
}

void TEmbraceSnippetNode::SetParent(TEmbraceSnippetNode* newParent) {
  // All checks come before the node is released, so a refused move leaves the tree unchanged.
  // Naming the current parent is allowed and moves the node to the end of its folder.
  if (parent_ == nullptr || newParent == nullptr || newParent->IsTemplate() || newParent == this ||
      IsAncestorOf(newParent)) {
    throw EInvalidOperation(u"Invalid parent for a template node");
  }
  newParent->AppendChild(parent_->ReleaseChild(this));
}

void TEmbraceSnippetNode::MoveTo(int index) {
  if (parent_ == nullptr || index < 0 || index >= parent_->ChildCount()) return;
  auto& siblings = parent_->children_;
  // Must be found before the pointer is moved out, because IndexInParent compares the stored
  // pointers and the slot is null afterwards.
  const int from = IndexInParent();
  std::unique_ptr<TEmbraceSnippetNode> owner = std::move(siblings[static_cast<size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  // The index is the final position, counted after the removal: moving A to 2 in A, B, C leaves B,
  // C, then inserts A at 2 to give B, C, A. The range check keeps index at or below the shortened
  // size, so the insert position is valid.
  siblings.insert(siblings.begin() + index, std::move(owner));
}

int TEmbraceSnippetNode::IndexInParent() const {
  if (parent_ == nullptr) return -1;
  for (size_t i = 0; i < parent_->children_.size(); ++i) {
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

bool TEmbraceSnippetNode::IsLastChild() const {
  return parent_ != nullptr && !parent_->children_.empty() && parent_->children_.back().get() == this;
}

bool TEmbraceSnippetNode::IsAncestorOf(const TEmbraceSnippetNode* node) const {
  for (const TEmbraceSnippetNode* p = node != nullptr ? node->parent_ : nullptr; p != nullptr; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

String TEmbraceSnippetNode::FullName() const {
  String name = name_;
  // Stops before the node without a parent, so the root's name stays out: template "for" in folder
  // "Loops" below the root gives "Loops.for". A detached node answers just its own name.
  for (const TEmbraceSnippetNode* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_) {
    name = p->name_ + u"." + name;
  }
  return name;
}

void TEmbraceSnippetNode::Clear() {
  while (!children_.empty()) {
    // The child leaves the list and loses its parent link before it is destroyed at the end of
    // each pass, so its destructor does not reach back into this list.
    std::unique_ptr<TEmbraceSnippetNode> child = std::move(children_.back());
    children_.pop_back();
    child->parent_ = nullptr;
  }
}

void TEmbraceSnippetNode::FilterLanguage(std::uint8_t language) {
  bool anyVisible = false;
  for (const auto& child : children_) {
    // Runs for each child even once a visible one is found, because stopping early would leave
    // later children with flags from a previous filter.
    child->FilterLanguage(language);
    if (!child->Hidden()) anyVisible = true;
  }
  hidden_ = !anyVisible;
}

void TEmbraceSnippet::FilterLanguage(std::uint8_t language) {
  SetHidden(!(Language == kTemplateAllLanguages || Language == language));
}

// ---- TEmbraceSnippetsStore -----------------------------------------------------------

TEmbraceSnippetsStore::TEmbraceSnippetsStore(int kind, const String& folder) {
  // Checked while still an int, since the narrowing below would turn 256 into the valid kind 0.
  EmbraceStoreKindInfo(kind);  // refuses an unknown kind
  kind_ = static_cast<std::uint8_t>(kind);
  folder_ = folder.empty() ? SharedDataDir() : AddBackslashIfNotEmpty(folder);
  for (const Char* name : kCommonMacros) predefinedMacros_.Add(name);
  if (kind_ == eskDocumentationTemplates) {
    for (const Char* name : kDocumentationMacros) predefinedMacros_.Add(name);
  }
  // Comes last because loading needs kind_ and folder_ to build the path and pick the resource.
  Load();
}

String TEmbraceSnippetsStore::FileName() const { return folder_ + Info().fileName; }

bool TEmbraceSnippetsStore::InstallDefaultFile(const String& path) const {
  try {
    WriteFileAtomic(path, LoadResource(Info().resourceName));
    return true;
  } catch (const std::exception& e) {
    // The failure is reported here and not passed on; Load reacts to the false result.
    HandleException(e);
    return false;
  }
}

void TEmbraceSnippetsStore::LoadDefaults() {
  TXMLDocument document;
  TXMLFiler::LoadXMLBytes(LoadResource(Info().resourceName), document);
  // There is no file path here, so the resource name stands in for it in the error message.
  ReadDocument(document, Info().resourceName);
}

void TEmbraceSnippetsStore::Load() {
  const String path = FileName();
  root_.Clear();
  damaged_ = false;
  if (FileGetAttr(path) < 0 && !InstallDefaultFile(path)) {
    // The default could not be written: reading the missing file raises the
    // reader's error.
    TXMLDocument document;
    // Stands outside the try block below, so this error reaches the caller and is not treated as a
    // damaged file.
    TXMLFiler::LoadXMLFile(path, document);
  }
  try {
    TXMLDocument document;
    TXMLFiler::LoadXMLFile(path, document);
    ReadDocument(document, path);
  } catch (const EAbort&) {
    // Passed on unchanged, so that an abort neither marks the file as damaged nor loads the
    // defaults.
    throw;
  } catch (const Exception& e) {
    damaged_ = true;
    ReportDamagedStoreFile(path, Format(kTemplateFileLoadError, {Info().displayName, path, e.Message()}));
    // ReadDocument clears the root again, so nothing read from the damaged file mixes with the
    // defaults. An error raised here goes to the caller, with damaged_ already set.
    LoadDefaults();
  }
}

void TEmbraceSnippetsStore::Save() {
  TXMLDocument document;
  WriteDocument(document);
  const String path = FileName();
  // Must happen before SaveXMLFile replaces the file, or the user's damaged content would be lost.
  if (damaged_) KeepStoreFileAside(path);
  TXMLFiler::SaveXMLFile(path, document);
  // Cleared only after a successful write; if saving throws, the flag stays set and the next Save
  // keeps the file aside again.
  damaged_ = false;
}

void TEmbraceSnippetsStore::ReadDocument(const TXMLDocument& document, const String& path) {
  // Cleared before the checks, so a refused document leaves an empty tree and not the previous
  // one.
  root_.Clear();
  const TXMLElement* root = document.GetRootElement();
  if (root == nullptr || !TXMLElement::IsElementNamed(root, kRootElement) ||
      !AnsiSameText(document.Name(), kEmbraceDocType)) {
    throw EQoToolsException(Format(kNotATemplateFile, {path}));
  }
  ReadChildren(*root, root_);
}

void TEmbraceSnippetsStore::WriteDocument(TXMLDocument& document) const {
  document.Clear();
  document.SetName(kEmbraceDocType);
  // Only the children of root_ are written; its own name is not stored.
  WriteChildren(root_, *document.AddElement(kRootElement));
}

TEmbraceSnippet* TEmbraceSnippetsStore::FindTemplate(StringView fullName, std::uint8_t language) const {
  return FindIn(root_, fullName, language);
}

// ---- default files -------------------------------------------------------------------

std::string_view DefaultTemplateFile(int kind) { return EmbeddedDataFile(EmbraceStoreKindInfo(kind).fileName); }

void InitSurrounds() {
  for (int kind = 0; kind < kEmbraceStoreKindCount; ++kind) {
    // Registered under the same names that InstallDefaultFile and LoadDefaults ask for, as all
    // three take them from the kind table.
    RegisterResource(kKindInfo[kind].resourceName, DefaultTemplateFile(kind));
  }
}

}  // namespace qor
