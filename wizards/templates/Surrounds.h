// The surround, documentation and attribute template stores.
//
// The user keeps three collections of text templates, each a tree of
// folders and templates in one XML file of the shared data folder
// (foundation/stores/ProductFolders.h):
//
//   kind  collection               file                    default resource
//   0     surround templates       EmbraceTemplates.xml    DEFAULT_SURROUNDS
//   1     documentation templates  DocToolsTemplates.xml   DEFAULT_DOCTOOLS
//   2     attribute presets        AttributePresets.xml    DEFAULT_ATTRIBUTES
//
// The defaults are data of the add-in (wizards/data/, compiled into the
// resource table by InitSurrounds). When a store's file is missing, the
// store writes its default resource to the file byte for byte and reads it;
// an existing file is never replaced by the default.
//
// File format (read and written with foundation/text/Xml.h):
//   <!DOCTYPE embrace_snippets>
//   <snippets>                         the root
//     <node name="...">                a folder; any depth
//     <snippet name="..." .../>        a template
// A template's attributes, written in this order:
//   name           always; required when read (a nameless "node" is skipped
//                  with everything inside it, a nameless "snippet" dropped)
//   language       "pascal" or "C#" (ignoring case), written only for one
//                  language; missing or anything else: all languages
//   indent         always, decimal; missing or not a number reads as 1
//   prefix/postfix only when not empty, line breaks escaped as "\N" and a
//                  backslash as "\\" (foundation's EscapeLineBreaks); read
//                  back with UnescapeLineBreaks ("\N\L" is one line break)
//   style          always: stsDefault, stsSingleLine or stsMultiLine; when
//                  missing, "singleline" decides (the older files' form); an
//                  unknown value reads as stsDefault
//   singleline     always: True for stsSingleLine, else False
//   wordselect     always; missing or not a Boolean reads as True
//   selectentity   only when True; missing or not a Boolean: False
//   correctquotes  always; missing or not a Boolean: False
// Element and attribute names compare ignoring case; other elements, text
// and comments are ignored. A document whose DOCTYPE is not
// "embrace_snippets" or whose root is not "snippets" is not a template file.
//
// A damaged file (unreadable, not XML, not a template file) is reported
// once and left as it is (foundation/text/StoreFiles.h); the store then holds the
// defaults, and a later Save keeps the damaged file aside before replacing
// it. When the default file cannot be written, the error goes to the
// application's exception handler and Load raises the reader's error for
// the missing file.
//
// Ownership: a node owns its children; deleting a node frees its children
// and takes it out of its parent first.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "editing/records/SurroundTemplateData.h"
#include "foundation/text/Xml.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- kinds and languages ---------------------------------------------------------

enum TEmbraceStoreKind : std::uint8_t {
  eskSurroundTemplates = 0,
  eskDocumentationTemplates = 1,
  eskAttributePresets = 2,
};
inline constexpr int kEmbraceStoreKindCount = 3;

struct TEmbraceStoreKindInfo {
  const Char* fileName;
  const Char* resourceName;
  const Char* displayName;  // in the captions "Edit %s"
  const Char* historyKey;   // the list of recently used templates
};

// The table above; EQoToolsException "Invalid template store kind %d" for
// another value.
const TEmbraceStoreKindInfo& EmbraceStoreKindInfo(int kind);

// Template languages: 0 all languages, 1 Pascal, 2 C#.
inline constexpr std::uint8_t kTemplateAllLanguages = 0;
inline constexpr std::uint8_t kTemplatePascal = 1;
inline constexpr std::uint8_t kTemplateCSharp = 2;
// The template language of a module's language (an undefined kind counts as
// Pascal).
std::uint8_t TemplateLanguageOf(TSourceLanguageKind kind);

// "stsDefault", "stsSingleLine", "stsMultiLine".
String SurroundStyleName(TSurroundTemplateStyle style);

inline constexpr const Char* kNewNodeName = u"New node";
inline constexpr const Char* kNewTemplateName = u"New template";
inline constexpr const Char* kTemplateRootName = u"snippets root";
inline constexpr const Char* kEmbraceDocType = u"embrace_snippets";
inline constexpr const Char* kNotATemplateFile = u"\"%s\" is not a valid Surround Templates file";
// The box of a damaged file: the display name, the path and the error.
inline constexpr const Char* kTemplateFileLoadError = u"Error loading %s from %s\r\n%s";

// ---- the tree ------------------------------------------------------------------------

// A folder.
class TEmbraceSnippetNode {
 public:
  explicit TEmbraceSnippetNode(StringView name = kNewNodeName);
  // Frees the children, then leaves the parent.
  virtual ~TEmbraceSnippetNode();
  TEmbraceSnippetNode(const TEmbraceSnippetNode&) = delete;
  TEmbraceSnippetNode& operator=(const TEmbraceSnippetNode&) = delete;

  const String& Name() const { return name_; }
  void SetName(StringView name) { name_.assign(name); }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  TEmbraceSnippetNode* Parent() const { return parent_; }
  virtual bool IsTemplate() const { return false; }

  int ChildCount() const { return static_cast<int>(children_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. count-1.
  TEmbraceSnippetNode* Child(int index) const;
  // Appends the node and owns it; answers it. EInvalidOperation when this
  // node is a template, and for this node or one of its ancestors (the tree
  // would hold itself); the caller keeps the node then.
  template <class T>
  T* AddChild(std::unique_ptr<T>&& child) {
    T* node = child.get();
    CheckNewChild(node);
    AppendChild(std::unique_ptr<TEmbraceSnippetNode>(child.release()));
    return node;
  }
  // Takes the child out (the caller owns it then); nullptr when it is not a
  // child of this node.
  std::unique_ptr<TEmbraceSnippetNode> RemoveChild(TEmbraceSnippetNode* child);
  // Moves this node to the end of another folder. EInvalidOperation for a
  // node without a parent (give a detached node to AddChild), and for a new
  // parent that is nullptr, a template, or this node or one of its
  // descendants (the tree would hold itself).
  void SetParent(TEmbraceSnippetNode* newParent);
  // Moves this node to index within its folder; nothing when index lies
  // outside 0 .. count-1 or there is no parent.
  void MoveTo(int index);
  // -1 without a parent.
  int IndexInParent() const;
  bool IsLastChild() const;
  // True when this node is node's parent, grandparent ...
  bool IsAncestorOf(const TEmbraceSnippetNode* node) const;
  // The names from the outermost folder below the root (the node without a
  // parent) down to this node, joined with ".".
  String FullName() const;
  // Frees all children.
  void Clear();

  // A folder is hidden unless a child stays visible after filtering it (an
  // empty folder is hidden); every child is filtered.
  virtual void FilterLanguage(std::uint8_t language);

 private:
  void CheckNewChild(const TEmbraceSnippetNode* child) const;
  void AppendChild(std::unique_ptr<TEmbraceSnippetNode> child);
  // The child's owner out of the list, or nullptr.
  std::unique_ptr<TEmbraceSnippetNode> ReleaseChild(TEmbraceSnippetNode* child);

  std::vector<std::unique_ptr<TEmbraceSnippetNode>> children_;
  bool hidden_ = false;
  String name_;
  TEmbraceSnippetNode* parent_ = nullptr;
};

// A template. WordSelect is false for a new template and true for one read
// from a file without the attribute.
class TEmbraceSnippet : public TEmbraceSnippetNode {
 public:
  explicit TEmbraceSnippet(StringView name = kNewTemplateName) : TEmbraceSnippetNode(name) {}

  bool IsTemplate() const override { return true; }
  // Hidden unless Language is 0 or the filter language.
  void FilterLanguage(std::uint8_t language) override;

  bool CorrectQuotes = false;
  std::int32_t Indent = 1;
  std::uint8_t Language = kTemplateAllLanguages;
  String Postfix;
  String Prefix;
  bool SelectEntity = false;
  TSurroundTemplateStyle Style = TSurroundTemplateStyle::stsDefault;
  bool WordSelect = false;
};

// ---- the store -----------------------------------------------------------------------

class TEmbraceSnippetsStore {
 public:
  // A store of the kind whose file lies in folder (the shared data folder
  // when empty); loads it. EQoToolsException for an unknown kind.
  explicit TEmbraceSnippetsStore(int kind, const String& folder = String());
  TEmbraceSnippetsStore(const TEmbraceSnippetsStore&) = delete;
  TEmbraceSnippetsStore& operator=(const TEmbraceSnippetsStore&) = delete;

  std::uint8_t Kind() const { return kind_; }
  const TEmbraceStoreKindInfo& Info() const { return EmbraceStoreKindInfo(kind_); }
  // The names of the macros the system supplies values for.
  const TStringList& PredefinedMacros() const { return predefinedMacros_; }
  TEmbraceSnippetNode& Root() { return root_; }
  const TEmbraceSnippetNode& Root() const { return root_; }
  // The folder with a trailing '/' followed by the kind's file name.
  String FileName() const;

  // Installs the default file when the file is missing, then reads it
  // (the defaults when it is damaged; see the top of this header).
  void Load();
  // Writes the whole tree, replacing the file (atomically). A file found
  // damaged by the last Load is copied aside first.
  void Save();
  // True while the tree holds the defaults in place of a damaged file.
  bool FileDamaged() const { return damaged_; }

  // The first template in display order whose Language is 0 or language
  // and whose full name equals fullName ignoring case; nullptr when none.
  TEmbraceSnippet* FindTemplate(StringView fullName, std::uint8_t language) const;

  // The tree from a document and into one. Reading raises EQoToolsException
  // kNotATemplateFile with the given path for a document that is not a
  // template file, and leaves the tree empty then.
  void ReadDocument(const TXMLDocument& document, const String& path);
  void WriteDocument(TXMLDocument& document) const;

 private:
  // Copies the default resource to the file; false when that failed (the
  // error went to the exception handler).
  bool InstallDefaultFile(const String& path) const;
  void LoadDefaults();

  std::uint8_t kind_;
  String folder_;
  TStringList predefinedMacros_;
  TEmbraceSnippetNode root_{kTemplateRootName};
  bool damaged_ = false;
};

// The default file of a kind, as compiled in.
std::string_view DefaultTemplateFile(int kind);

// Registers the three default files in the resource table (start-up).
void InitSurrounds();

}  // namespace qor
