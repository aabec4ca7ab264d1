/*
 * Builds a tree of live components from the text of a form file and answers the designer's
 * questions about it. ParseForm reads the text into nested TBlock values; the constructor walks
 * them twice, first to make the components through Make, then to attach the events and gather the
 * method names. The component pointers in entries_ and selection_ are raw, while the tree under
 * root_ owns what they point to, so code that frees a component must drop its entry and selection
 * too, as Prune and Close do. Components are looked up by address through EntryOf or by name
 * through Find.
 */
#include "host/core/FormDesigner.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "platform/rtl/system/SysUtils.h"

namespace qor::host {

namespace {

// The form's components answer their designed classes.
template <class Base>
class TDesigned final : public Base {
 public:
  TDesigned(TComponent* owner, String className) : Base(owner), className_(std::move(className)) {}
  String ClassName() const override { return className_; }

 private:
  String className_;
};
using TDesignedForm = TDesigned<TForm>;
using TDesignedWinControl = TDesigned<TWinControl>;
using TDesignedControl = TDesigned<TControl>;
using TDesignedComponent = TDesigned<TComponent>;

// The designer's window of a non-visual component.
class TContainerWindow final : public TWinControl {
 public:
  using TWinControl::TWinControl;
  String ClassName() const override { return u"TContainer"; }
};

constexpr std::array<std::u16string_view, 7> kGraphicControls = {u"TLabel",       u"TImage",    u"TShape",   u"TBevel",
                                                                 u"TSpeedButton", u"TPaintBox", u"TSplitter"};
// Make keeps these as components even when told they are sized. AddComponent relies on that: it
// passes sized as true for every class and still gets a plain component for a TTimer.
constexpr std::array<std::u16string_view, 9> kNonVisual = {u"TTimer",      u"TActionList", u"TImageList",
                                                           u"TMainMenu",   u"TPopupMenu",  u"TOpenDialog",
                                                           u"TSaveDialog", u"TDataSource", u"TApplicationEvents"};

bool InTable(auto& table, StringView name) {
  return std::any_of(table.begin(), table.end(), [&](std::u16string_view entry) { return SameText(entry, name); });
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The '\r' is cut at the end, so CRLF files read like LF ones: "  end\r" becomes "end", which
// ParseForm compares exactly.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsIdent(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsNameChar); }

bool ValidName(const String& name) {
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  // The range test has to come before the cast: U+0141 narrowed to a char would be 0x41, the
  // letter A, and would pass.
  return std::all_of(name.begin(), name.end(), [](Char c) { return c < 128 && IsNameChar(static_cast<char>(c)); });
}

// One block of the form file.
struct TBlock {
  String Name;
  // Empty when the text had no block. The constructor tests this and not Name, because ParseForm
  // accepts a block without a name.
  String Type;
  bool Frame = false;  // "inline"
  bool Sized = false;  // sets Width or Height
  String Caption;      // its Caption, when the block sets one
  std::vector<std::pair<String, String>> Events;
  std::vector<TBlock> Children;
};

// A string value of the form file: quoted parts ('' a quote) and #n
// characters, side by side ('Open'#10'file'). The bytes are UTF-8 (a
// Lazarus form writes #n for the bytes of a character); when they are not,
// each #n is the character n (a Delphi form's). Empty for anything else.
String FormString(std::string_view value) {
  // Both readings of the value are built side by side, because whether the #n parts are bytes or
  // characters shows only at the end.
  std::string bytes;
  String units;
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] == '\'') {
      ++i;
      for (;;) {
        if (i >= value.size()) return String();
        if (value[i] == '\'') {
          if (i + 1 < value.size() && value[i + 1] == '\'') {
            bytes += '\'';
            units += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        const std::size_t start = i;
        while (i < value.size() && value[i] != '\'') ++i;
        bytes.append(value.substr(start, i - start));
        units += FromUtf8(value.substr(start, i - start));
      }
    } else if (value[i] == '#') {
      ++i;
      unsigned code = 0;
      const std::size_t start = i;
      // The bound on code ends the loop before it can overflow: the largest value reached is 65535
      // * 10 + 9 = 655359, which the next test refuses.
      while (i < value.size() && value[i] >= '0' && value[i] <= '9' && code < 0x10000)
        code = code * 10 + (value[i++] - '0');
      if (i == start || code >= 0x10000) return String();
      units += static_cast<Char>(code);
      // A number below 256 may be one byte of a longer UTF-8 sequence and is kept raw. A larger
      // one can only be a character, so #8364 adds the bytes E2 82 AC.
      if (code < 256) {
        bytes += static_cast<char>(code);
      } else {
        bytes += ToUtf8(String(1, static_cast<Char>(code)));
      }
    } else {
      // A blank between parts ends here too, so a caption continued on the next line ('Open' +)
      // comes out empty and is not set.
      return String();
    }
  }
  const String decoded = FromUtf8(bytes);
  // The round trip tells the readings apart. 'caf'#195#169 holds the bytes C3 A9, valid UTF-8, and
  // gives café. 'caf'#233 holds a lone E9, which does not come back unchanged, so units is taken
  // and also gives café.
  return ToUtf8(decoded) == bytes ? decoded : units;
}

// The blocks of the text, the root first; nullopt-like empty name for none.
TBlock ParseForm(const std::string& text) {
  TBlock top;  // holds the root
  // The blocks not yet closed, innermost last. The pointers lead into Children vectors, which move
  // their elements when they grow. That does no harm because a block is added only to the
  // innermost open one, whose earlier children are closed and off this stack.
  std::vector<TBlock*> open = {&top};
  int items = 0;  // open collection items
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (items > 0) {
      // Items are counted because an item may hold a collection of its own. "end>" closes the last
      // item together with its collection, hence starts_with. Nothing inside is read, so a Width
      // in an item does not make the block Sized.
      if (line == "item") ++items;
      if (line.starts_with("end")) --items;
      continue;
    }
    if (line == "item") {
      ++items;
      continue;
    }
    if (line == "end") {
      if (open.size() > 1) open.pop_back();
      continue;
    }
    bool started = false;
    for (std::string_view word : {"object ", "inherited ", "inline "}) {
      if (!line.starts_with(word)) continue;
      const std::string_view rest = line.substr(word.size());
      const std::size_t colon = rest.find(':');
      if (colon == std::string_view::npos) break;
      std::string_view name = Trim(rest.substr(0, colon));
      std::string_view type = Trim(rest.substr(colon + 1));
      const std::size_t bracket = type.find_first_of(" [");
      if (bracket != std::string_view::npos) type = type.substr(0, bracket);
      if (!IsIdent(type) || (!name.empty() && !IsIdent(name))) break;
      // A second outermost block is skipped with its contents: nothing is pushed, so open stays at
      // one entry and the test below passes over its lines.
      if (open.size() == 1 && !top.Children.empty()) break;  // one root
      TBlock block;
      block.Name = FromUtf8(name);
      block.Type = FromUtf8(type);
      block.Frame = word == "inline ";
      open.back()->Children.push_back(std::move(block));
      open.push_back(&open.back()->Children.back());
      started = true;
      break;
    }
    if (started || open.size() == 1) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view prop = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (prop == "Width" || prop == "Height") open.back()->Sized = true;
    if (prop == "Caption") open.back()->Caption = FormString(value);
    if (prop.size() > 2 && prop.starts_with("On") && IsIdent(prop) && IsIdent(value)) {
      open.back()->Events.emplace_back(FromUtf8(prop), FromUtf8(value));
    }
  }
  return top.Children.empty() ? TBlock() : std::move(top.Children.front());
}

}  // namespace

THostFormDesigner::THostFormDesigner(const std::string& formText) {
  TBlock root = ParseForm(formText);
  if (root.Type.empty()) root = {u"Form1", u"TForm1", false, true, {}, {}, {}};
  root_ = std::make_unique<TDesignedForm>(nullptr, root.Type);
  root_->SetName(root.Name);
  if (!root.Caption.empty()) root_->SetCaption(root.Caption);
  entries_.push_back({root_.get(), {}, nullptr});
  std::vector<std::pair<const TBlock*, TEntry*>> events = {{&root, &entries_.back()}};
  std::function<void(const TBlock&, TComponent*, TWinControl*)> build = [&](const TBlock& block, TComponent* owner,
                                                                            TWinControl* parent) {
    for (const TBlock& child : block.Children) {
      TComponent* made =
          Make(child.Name, child.Type, owner, parent, child.Sized || child.Frame, !child.Children.empty());
      if (auto* control = dynamic_cast<TControl*>(made); control && !child.Caption.empty()) {
        control->SetCaption(child.Caption);
      }
      auto* windowed = dynamic_cast<TWinControl*>(made);
      // Owner and parent part ways here. When Panel1 holds Button1, the form owns both but Panel1
      // is the parent; in a frame, the frame is both. A child that is no windowed control hands
      // its own parent down.
      build(child, child.Frame ? made : owner, windowed ? windowed : parent);
    }
  };
  build(root, root_.get(), root_.get());
  // The events, once every component is made (the handlers belong to the
  // root). Paths follow the owners: only a frame's name leads its parts'.
  std::function<void(const TBlock&, const String&)> assign = [&](const TBlock& block, const String& owner) {
    for (const TBlock& child : block.Children) {
      // Button1 in Panel1 has the path "Button1", Label1 in the inline Frame1 has "Frame1.Label1".
      // PathOf builds the same from the owners, so Find can tell equal names apart.
      const String path = owner.empty() ? child.Name : owner + u"." + child.Name;
      if (TEntry* entry = EntryOf(Find(path))) {
        for (const auto& [event, method] : child.Events) entry->Events.push_back({event, root_.get(), method});
      }
      assign(child, child.Frame ? path : owner);
    }
  };
  for (const auto& [event, method] : root.Events) entries_.front().Events.push_back({event, root_.get(), method});
  assign(root, String());
  for (const TEntry& entry : entries_) {
    for (const TDesignerEvent& event : entry.Events) {
      const bool known =
          std::any_of(methods_.begin(), methods_.end(), [&](const String& m) { return SameText(m, event.MethodName); });
      if (!known) methods_.push_back(event.MethodName);
    }
  }
}

THostFormDesigner::~THostFormDesigner() { Close(); }

// The lists of raw pointers are emptied before the form that owns the components is freed. A
// second call, such as the destructor's, finds nothing left to do.
void THostFormDesigner::Close() {
  selection_.clear();
  entries_.clear();
  root_.reset();
}

// The class tables decide first, then size and children: an unknown class with a Width becomes a
// TWinControl, with neither a TComponent. Adding the entry may move the others in memory, so a
// pointer from EntryOf must not be kept across this call.
TComponent* THostFormDesigner::Make(const String& name, const String& className, TComponent* owner, TWinControl* parent,
                                    bool sized, bool holdsBlocks) {
  TComponent* made = nullptr;
  TControl* container = nullptr;
  if (InTable(kGraphicControls, className)) {
    auto* control = new TDesignedControl(owner, className);
    control->SetParent(parent);
    made = control;
  } else if (InTable(kNonVisual, className) || !(sized || holdsBlocks)) {
    made = new TDesignedComponent(owner, className);
    if (owner == root_.get()) {
      // The window gets no owner, so it is not among the components Prune walks; its entry is what
      // Prune deletes it through.
      container = new TContainerWindow(nullptr);
      container->SetName(u"");
      container->SetParent(root_.get());
    }
  } else {
    auto* control = new TDesignedWinControl(owner, className);
    control->SetParent(parent);
    made = control;
  }
  made->SetName(name);
  entries_.push_back({made, {}, container});
  return made;
}

THostFormDesigner::TEntry* THostFormDesigner::EntryOf(const TComponent* component) {
  if (!component) return nullptr;
  for (TEntry& entry : entries_) {
    if (entry.Component == component) return &entry;
  }
  return nullptr;
}

std::vector<TComponent*> THostFormDesigner::AllComponents() const {
  std::vector<TComponent*> all;
  for (const TEntry& entry : entries_) all.push_back(entry.Component);
  return all;
}

// For Label1 owned by Frame1 the path grows from "Label1" to "Frame1.Label1" and the walk ends at
// the root. The root itself and nullptr give an empty path.
String THostFormDesigner::PathOf(const TComponent* component) const {
  String path;
  for (const TComponent* c = component; c && c != root_.get(); c = c->Owner()) {
    path = path.empty() ? c->Name() : c->Name() + u"." + path;
  }
  return path;
}

// Paths are tried over the whole list before bare names. If Frame1.Label1 is listed ahead of the
// form's own Label1, "Label1" still finds the form's; without that one it finds the frame's.
TComponent* THostFormDesigner::Find(StringView name) const {
  if (!root_ || name.empty()) return nullptr;
  if (SameText(root_->Name(), name)) return root_.get();
  for (const TEntry& entry : entries_) {
    if (entry.Component != root_.get() && SameText(PathOf(entry.Component), name)) return entry.Component;
  }
  for (const TEntry& entry : entries_) {
    if (entry.Component != root_.get() && SameText(entry.Component->Name(), name)) return entry.Component;
  }
  return nullptr;
}

std::vector<TDesignerEvent> THostFormDesigner::GetEvents(TComponent* component) {
  const TEntry* entry = EntryOf(component);
  return entry ? entry->Events : std::vector<TDesignerEvent>();
}

void THostFormDesigner::GetSelections(std::vector<TComponent*>& list) {
  list.insert(list.end(), selection_.begin(), selection_.end());
}

void THostFormDesigner::SelectComponent(TComponent* component) {
  if (component && !EntryOf(component)) return;
  selection_.clear();
  if (component) selection_.push_back(component);
}

// Unlike SelectComponent, this replaces the selection even when none of the components is on the
// form. Repeats are dropped.
void THostFormDesigner::SetSelection(const std::vector<TComponent*>& components) {
  selection_.clear();
  for (TComponent* component : components) {
    if (EntryOf(component) && std::find(selection_.begin(), selection_.end(), component) == selection_.end()) {
      selection_.push_back(component);
    }
  }
}

bool THostFormDesigner::MethodExists(const String& name) {
  return root_ && std::any_of(methods_.begin(), methods_.end(), [&](const String& m) { return SameText(m, name); });
}

void THostFormDesigner::RenameMethod(const String& oldName, const String& newName) {
  if (!MethodExists(oldName) || !ValidName(newName)) return;
  // A change of case alone is let through, since the method found is then the renamed one.
  if (!SameText(oldName, newName) && MethodExists(newName)) return;
  for (String& method : methods_) {
    if (SameText(method, oldName)) method = newName;
  }
  for (TEntry& entry : entries_) {
    for (TDesignerEvent& event : entry.Events) {
      if (SameText(event.MethodName, oldName)) event.MethodName = newName;
    }
  }
  Modified();
}

// Runs right after components were freed, while entries_ and selection_ still hold their
// addresses. The living are collected from the root and the rest is done by comparing addresses,
// so no pointer to a freed component is followed.
void THostFormDesigner::Prune() {
  // What is still on the form: the root's owned components, and theirs.
  std::vector<const TComponent*> alive;
  std::function<void(const TComponent*)> walk = [&](const TComponent* c) {
    alive.push_back(c);
    for (int i = 0; i < c->ComponentCount(); ++i) walk(c->Components(i));
  };
  if (root_) walk(root_.get());
  auto gone = [&](const TComponent* c) { return std::find(alive.begin(), alive.end(), c) == alive.end(); };
  for (TEntry& entry : entries_) {
    if (gone(entry.Component) && entry.Container) {
      delete entry.Container;
      entry.Container = nullptr;
    }
  }
  std::erase_if(entries_, [&](const TEntry& entry) { return gone(entry.Component); });
  std::erase_if(selection_, gone);
}

bool THostFormDesigner::DeleteComponent(TComponent* component) {
  if (!component || component == root_.get() || !EntryOf(component)) return false;
  // More than one component may go, so Prune compares the whole list with the tree. It must run
  // before the entries are read again.
  delete component;  // a windowed control frees the controls it holds
  Prune();
  Modified();
  return true;
}

void THostFormDesigner::KeyDown(TWord key, TShiftState shift) {
  keys_.push_back({key, shift});
  if ((key != VK_UP && key != VK_DOWN) || shift != 0 || entries_.size() < 2) return;
  // The arrows step through the components in the form's order.
  const auto at =
      selection_.empty() ? entries_.begin() : std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& entry) {
        return entry.Component == selection_.front();
      });
  auto index = static_cast<std::ptrdiff_t>(at - entries_.begin());
  const auto count = static_cast<std::ptrdiff_t>(entries_.size());
  // With four entries and nothing selected, index is 0, the root: Down gives 1, Up gives (0 + 3) %
  // 4 = 3. Adding count - 1 keeps the value from going negative.
  index = key == VK_DOWN ? (index + 1) % count : (index + count - 1) % count;
  SelectComponent(entries_[static_cast<std::size_t>(index)].Component);
}

TComponent* THostFormDesigner::AddComponent(const String& name, const String& className, const String& parentName,
                                            String& error) {
  if (!root_) return error = u"the form is closed", nullptr;
  if (!ValidName(name)) return error = u"\"" + name + u"\" is no component name", nullptr;
  if (!ValidName(className)) return error = u"\"" + className + u"\" is no class name", nullptr;
  // Find covers the entries, parts of frames included; FindComponent asks the root about the
  // components it owns itself.
  if (Find(name) || root_->FindComponent(name)) return error = u"the form has a component " + name, nullptr;
  TWinControl* parent = root_.get();
  if (!parentName.empty()) {
    parent = dynamic_cast<TWinControl*>(Find(parentName));
    if (!parent) return error = u"the form has no windowed control " + parentName, nullptr;
  }
  TComponent* made = Make(name, className, root_.get(), parent, true, false);
  Modified();
  return made;
}

bool THostFormDesigner::RenameComponent(TComponent* component, const String& newName, String& error) {
  if (!EntryOf(component)) return error = u"the component is not on the form", false;
  if (!ValidName(newName)) return error = u"\"" + newName + u"\" is no component name", false;
  // Finding the component itself is no clash, so button1 can become Button1. A name used inside a
  // frame counts as taken.
  TComponent* other = Find(newName);
  if (other && other != component) return error = u"the form has a component " + newName, false;
  component->SetName(newName);
  Modified();
  return true;
}

std::vector<TControl*> THostFormDesigner::Containers() const {
  std::vector<TControl*> containers;
  for (const TEntry& entry : entries_) {
    if (entry.Container) containers.push_back(entry.Container);
  }
  return containers;
}

std::string THostFormDesigner::Describe() const {
  std::string out;
  if (!root_) return "closed\n";
  for (const TEntry& entry : entries_) {
    const TComponent* c = entry.Component;
    // The order matters: a form is a TWinControl and a TWinControl is a TControl, so the narrowest
    // kind is asked first.
    std::string kind = c == root_.get()                      ? "form"
                       : dynamic_cast<const TWinControl*>(c) ? "windowed control"
                       : dynamic_cast<const TControl*>(c)    ? "control"
                                                             : "component";
    const String path = c == root_.get() ? c->Name() : PathOf(c);
    out += ToUtf8(path) + ": " + ToUtf8(c->ClassName()) + " " + kind;
    if (const auto* control = dynamic_cast<const TControl*>(c); control && control->Parent()) {
      out += " in " + ToUtf8(control->Parent()->Name());
    }
    if (entry.Container) out += entry.Container->Visible() ? " (shown)" : " (hidden)";
    out += "\n";
    if (const auto* control = dynamic_cast<const TControl*>(c); control && !control->Caption().empty()) {
      out += "  Caption = " + ToUtf8(control->Caption()) + "\n";
    }
    for (const TDesignerEvent& event : entry.Events) {
      out += "  " + ToUtf8(event.Name) + " = " + ToUtf8(event.MethodName) + "\n";
    }
  }
  out += "selection:";
  for (const TComponent* c : selection_) out += " " + ToUtf8(c == root_.get() ? c->Name() : PathOf(c));
  out += "\nmodified " + std::to_string(modifiedCount_) + "\n";
  return out;
}

}  // namespace qor::host
