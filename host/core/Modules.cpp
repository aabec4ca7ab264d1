/*
 * Implements open modules, their form editors, and projects with build configurations and groups.
 * A module passes closing and saving on to its host, held weakly; CloseDown later shuts the
 * editors, then the notifiers, then marks the module closed. Form components come from the form
 * file's text or, where a designer exists, from the designer, and are handed out as small handles
 * that check on each call whether their component is still there. Configurations look up values
 * through a chain of parents, and a project group holds its projects weakly, so it drops those
 * that have died.
 */
#include "host/core/Modules.h"

#include <algorithm>

#include "host/core/Host.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor::host {

bool SameFileName(const String& a, const String& b) { return AnsiSameText(a, b); }

// ---- module ------------------------------------------------------------------------------

THostModule::THostModule(std::weak_ptr<THost> host, String fileName, std::shared_ptr<TRegistrationDirectory> directory)
    : host_(std::move(host)),
      fileName_(std::move(fileName)),
      notifiers_(u"notifiers of the module " + fileName_, std::move(directory)) {}

THostModule::~THostModule() = default;

std::shared_ptr<IOTAEditor> THostModule::GetModuleFileEditor(int index) {
  if (index < 0 || index >= static_cast<int>(editors_.size())) return nullptr;
  return editors_[static_cast<std::size_t>(index)];
}

bool THostModule::CloseModule(bool forceClosed) {
  const auto host = Host();
  // Refusing while closing_ is set stops a notifier from starting a second close from within the
  // first. The local host pointer keeps the host alive through the call.
  if (closed_ || closing_ || !host) return false;
  return host->CloseModule(shared_from_this(), forceClosed);
}

bool THostModule::Save(bool changeName, bool /*forceSave*/) {
  const auto host = Host();
  // Saving under another name is refused, and the force flag has no effect.
  if (changeName || closed_ || !host) return false;
  return host->SaveModule(shared_from_this());
}

void THostModule::MarkModified() {
  // Only the source buffer is marked; a module without one stays as it was.
  if (const auto buffer = SourceBuffer()) buffer->MarkModified();
}

void THostModule::SetFileName(String fileName) {
  fileName_ = std::move(fileName);
  // The list's label contains the file name, so it has to be renewed with it. The editors keep
  // their own names.
  notifiers_.SetName(u"notifiers of the module " + fileName_);
}

void THostModule::AddEditor(std::shared_ptr<IOTAEditor> editor) {
  // Null editors are dropped here, which lets AnyModified and Answers call each editor unchecked.
  if (editor) editors_.push_back(std::move(editor));
}

std::shared_ptr<THostEditBuffer> THostModule::SourceBuffer() const {
  for (const auto& editor : editors_) {
    if (auto buffer = std::dynamic_pointer_cast<THostEditBuffer>(editor)) return buffer;
  }
  return nullptr;
}

bool THostModule::AnyModified() const {
  return std::any_of(editors_.begin(), editors_.end(), [](const auto& editor) { return editor->GetModified(); });
}

bool THostModule::Answers(const String& name) const {
  if (closed_) return false;
  if (SameFileName(fileName_, name)) return true;
  return std::any_of(editors_.begin(), editors_.end(),
                     [&](const auto& editor) { return SameFileName(editor->GetFileName(), name); });
}

void THostModule::CloseDown() {
  if (closed_) return;
  // Editors close before the module's notifiers, and closed_ is set after both. Until then
  // GetFileName still gives the name and GetModuleFileEditor the editors, so a notifier can ask
  // which module is going. The editors are released last.
  for (const auto& editor : editors_) {
    if (auto buffer = std::dynamic_pointer_cast<THostEditBuffer>(editor)) buffer->Close();
    if (auto form = std::dynamic_pointer_cast<THostFormEditor>(editor)) form->Close();
  }
  notifiers_.Close();
  closed_ = true;
  closing_ = false;
  editors_.clear();
}

// ---- form editor --------------------------------------------------------------------------

namespace {

class THostComponent final : public IOTAComponent {
 public:
  // An index is enough to name the component, since the form editor flags deleted components and
  // never erases them. The weak pointer means a handle does not keep its form alive.
  THostComponent(std::weak_ptr<THostFormEditor> form, int index) : form_(std::move(form)), index_(index) {}
  String GetComponentType() override { return Field(false); }
  String GetComponentName() override { return Field(true); }
  bool Select(bool addToSelection) override {
    const auto form = form_.lock();
    return form && form->SelectComponent(index_, addToSelection);
  }
  bool Delete() override {
    const auto form = form_.lock();
    return form && form->DeleteComponent(index_);
  }

 private:
  String Field(bool name) {
    const auto form = form_.lock();
    if (!form || form->IsClosed()) return String();
    const auto& component = form->Components()[static_cast<std::size_t>(index_)];
    if (component.Deleted) return String();
    return name ? component.Name : component.Type;
  }
  std::weak_ptr<THostFormEditor> form_;
  int index_;
};

// A component of the form designer, while it is on the form.
class TDesignerComponent final : public IOTAComponent {
 public:
  TDesignerComponent(std::weak_ptr<THostFormEditor> form, TComponent* component)
      : form_(std::move(form)), component_(component) {}
  String GetComponentType() override { return OnForm() ? component_->ClassName() : String(); }
  String GetComponentName() override { return OnForm() ? component_->Name() : String(); }
  bool Select(bool addToSelection) override {
    THostFormDesigner* designer = OnForm();
    if (!designer) return false;
    std::vector<TComponent*> selection;
    // Without addToSelection the list starts empty, so the component replaces the selection. With
    // it, the test below keeps a component already selected from being listed twice.
    if (addToSelection) designer->GetSelections(selection);
    if (std::find(selection.begin(), selection.end(), component_) == selection.end()) selection.push_back(component_);
    designer->SetSelection(selection);
    return true;
  }
  bool Delete() override {
    THostFormDesigner* designer = OnForm();
    return designer && designer->DeleteComponent(component_);
  }

 private:
  // The component is a bare pointer that the designer may have deleted. It is only compared with
  // the designer's present components here, and the callers use it only after a match; otherwise
  // they answer empty or false.
  THostFormDesigner* OnForm() {
    const auto form = form_.lock();
    THostFormDesigner* designer = form ? form->Designer() : nullptr;
    if (!designer) return nullptr;
    const auto all = designer->AllComponents();
    return std::find(all.begin(), all.end(), component_) == all.end() ? nullptr : designer;
  }
  std::weak_ptr<THostFormEditor> form_;
  TComponent* component_;
};

// The dot counts as part of a word, so a qualified type name stays whole.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

// fileName_ is declared before notifiers_ and so is set first; the label must read the member, as
// the parameter has been moved from by then.
THostFormEditor::THostFormEditor(String fileName, const std::string& text,
                                 std::shared_ptr<TRegistrationDirectory> directory)
    : fileName_(std::move(fileName)), notifiers_(u"notifiers of the form editor " + fileName_, std::move(directory)) {
  // "object Name: TType", "inherited Name: TType" or "inline Name: TType"
  // starts a component; leading blanks are indentation.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    // On a last line without a line break this goes one past the text, which ends the loop.
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::size_t keyword = 0;
    for (std::string_view word : {"object ", "inherited ", "inline "}) {
      // Each word includes its blank, so "objects" does not match, and something must follow it.
      // For "inherited Form2: TForm2" keyword becomes 10, leaving "Form2: TForm2" with the colon
      // at 5.
      if (line.size() > word.size() && AnsiSameText(FromUtf8(line.substr(0, word.size())), FromUtf8(word))) {
        keyword = word.size();
      }
    }
    if (keyword == 0) continue;
    line.remove_prefix(keyword);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Skips to the first word character and takes the run from there, so " TButton [0]" gives
    // "TButton" and a trailing carriage return falls away.
    auto trim = [](std::string_view s) {
      while (!s.empty() && !IsWordChar(s.front())) s.remove_prefix(1);
      std::size_t n = 0;
      while (n < s.size() && IsWordChar(s[n])) ++n;
      return s.substr(0, n);
    };
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view type = trim(line.substr(colon + 1));
    if (type.empty()) continue;
    components_.push_back({FromUtf8(name), FromUtf8(type), false});
  }
  // Decided once: an application created later does not give this editor a designer. The parsed
  // list is filled either way.
  if (Application()) designer_ = std::make_shared<THostFormDesigner>(text);
}

std::shared_ptr<IOTAComponent> THostFormEditor::ComponentAt(int index) {
  if (closed_ || index < 0 || index >= static_cast<int>(components_.size()) ||
      components_[static_cast<std::size_t>(index)].Deleted) {
    return nullptr;
  }
  // A new handle is made on each call, so comparing pointers does not tell whether two handles
  // mean the same component.
  return std::make_shared<THostComponent>(weak_from_this(), index);
}

std::shared_ptr<IOTAComponent> THostFormEditor::GetRootComponent() {
  if (THostFormDesigner* designer = Designer()) {
    return std::make_shared<TDesignerComponent>(weak_from_this(), designer->GetRoot());
  }
  // Index 0 is the first component in the file, the root. Once the editor is closed, Designer() is
  // null and ComponentAt answers null too.
  return ComponentAt(0);
}

std::shared_ptr<IOTAComponent> THostFormEditor::FindComponent(const String& name) {
  if (closed_) return nullptr;
  // When there is a designer its answer is final; a name it does not know is not looked up in the
  // parsed list.
  if (THostFormDesigner* designer = designer_.get()) {
    TComponent* component = designer->Find(name);
    if (!component) return nullptr;
    return std::make_shared<TDesignerComponent>(weak_from_this(), component);
  }
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i].Deleted && AnsiSameText(components_[i].Name, name)) return ComponentAt(static_cast<int>(i));
  }
  return nullptr;
}

bool THostFormEditor::SelectComponent(int index, bool add) {
  if (closed_ || index < 0 || index >= static_cast<int>(components_.size()) ||
      components_[static_cast<std::size_t>(index)].Deleted) {
    return false;
  }
  if (!add) selection_.clear();
  if (std::find(selection_.begin(), selection_.end(), index) == selection_.end()) selection_.push_back(index);
  return true;
}

bool THostFormEditor::DeleteComponent(int index) {
  // Index 0 is refused along with negative ones: the root can't be deleted.
  if (closed_ || index <= 0 || index >= static_cast<int>(components_.size()) ||
      components_[static_cast<std::size_t>(index)].Deleted) {
    return false;
  }
  // Flagged instead of erased, to keep the other indexes valid. After component 1 is deleted, a
  // handle or selection entry holding 2 still means the same component.
  components_[static_cast<std::size_t>(index)].Deleted = true;
  std::erase(selection_, index);
  modified_ = true;
  return true;
}

void THostFormEditor::Close() {
  if (closed_) return;
  // Notifiers go first, while the form still answers with its name and components. By the time the
  // designer closes, closed_ is set and Designer() gives null, so component handles no longer
  // reach it.
  notifiers_.Close();
  closed_ = true;
  selection_.clear();
  if (designer_) designer_->Close();
}

// ---- projects ---------------------------------------------------------------------------------

String THostBuildConfiguration::GetValue(const String& name, bool includeInherited) {
  const String* own = values_.Find(name);
  // Without inheritance, or at the top of the chain, the stored text comes back as it is, with any
  // "$(Name)" left in place.
  if (!includeInherited || !parent_) return own ? *own : String();
  // Climbs to the top of the chain. It ends because a parent is fixed at construction and has to
  // exist before its child.
  const String inherited = parent_->GetValue(name, true);
  // Only a value never set falls through to the parent; one set to an empty string hides the
  // inherited value.
  if (!own) return inherited;
  const String& value = *own;
  // "$(Name)" of the option itself stands for what the parent gives.
  const String self = u"$(" + name + u")";
  String result;
  std::size_t pos = 0;
  while (pos < value.size()) {
    // With "B" inherited, the value "A;$(Defines)" of the option Defines becomes "A;B". The match
    // ignores case, and references to other options are copied unchanged. The inserted text is not
    // scanned again, as pos moves only through the own value.
    if (value.size() - pos >= self.size() && SameText(StringView(value).substr(pos, self.size()), self)) {
      result += inherited;
      pos += self.size();
    } else {
      result += value[pos++];
    }
  }
  return result;
}

void THostBuildConfiguration::SetValue(const String& name, const String& value) { values_.Set(name, value); }

THostProjectOptions::THostProjectOptions() {
  // "Base" has to come first: a parent is looked up by name at the moment its child is added.
  AddConfiguration(u"Base", String());
  AddConfiguration(u"Debug", u"Base");
  AddConfiguration(u"Release", u"Base");
  // "Debug" was added just above.
  (void)SetActiveConfiguration(u"Debug");
}

TOTAVariant THostProjectOptions::GetOptionValue(const String& name) {
  const TOTAVariant* value = values_.Find(name);
  return value ? *value : TOTAVariant();
}

void THostProjectOptions::SetOptionValue(const String& name, const TOTAVariant& value) { values_.Set(name, value); }

std::shared_ptr<IOTABuildConfiguration> THostProjectOptions::GetConfiguration(int index) {
  if (index < 0 || index >= static_cast<int>(configurations_.size())) return nullptr;
  return configurations_[static_cast<std::size_t>(index)];
}

std::shared_ptr<THostBuildConfiguration> THostProjectOptions::AddConfiguration(const String& name,
                                                                               const String& parent) {
  // A parent name not found gives a configuration without a parent. Names are not checked for
  // duplicates; FindConfiguration gives the first, while a later one can be reached by index.
  auto configuration = std::make_shared<THostBuildConfiguration>(name, FindConfiguration(parent));
  configurations_.push_back(configuration);
  return configuration;
}

std::shared_ptr<THostBuildConfiguration> THostProjectOptions::FindConfiguration(const String& name) const {
  for (const auto& configuration : configurations_) {
    if (SameText(configuration->GetName(), name)) return configuration;
  }
  return nullptr;
}

bool THostProjectOptions::SetActiveConfiguration(const String& name) {
  auto configuration = FindConfiguration(name);
  // An unknown name leaves the active configuration as it was.
  if (!configuration) return false;
  active_ = std::move(configuration);
  return true;
}

THostProject::THostProject(std::weak_ptr<THost> host, String fileName,
                           std::shared_ptr<TRegistrationDirectory> directory)
    : THostModule(std::move(host), std::move(fileName), std::move(directory)),
      options_(std::make_shared<THostProjectOptions>()) {}

std::shared_ptr<IOTAModuleInfo> THostProject::GetModule(int index) {
  if (index < 0 || index >= static_cast<int>(files_.size())) return nullptr;
  return files_[static_cast<std::size_t>(index)];
}

void THostProject::AddFile(const String& fileName) { files_.push_back(std::make_shared<THostModuleInfo>(fileName)); }

void THostProjectGroup::Prune() {
  // The group does not own its projects, so dead ones are swept out before counting or indexing.
  // Indexes can therefore shift between calls when a project has gone.
  std::erase_if(projects_, [](const auto& project) { return project.expired(); });
}

int THostProjectGroup::GetProjectCount() {
  Prune();
  return static_cast<int>(projects_.size());
}

std::shared_ptr<IOTAProject> THostProjectGroup::GetProject(int index) {
  Prune();
  if (index < 0 || index >= static_cast<int>(projects_.size())) return nullptr;
  return projects_[static_cast<std::size_t>(index)].lock();
}

void THostProjectGroup::SetActiveProject(const std::shared_ptr<IOTAProject>& project) {
  for (const auto& member : projects_) {
    const auto candidate = member.lock();
    // Only a living member can become active. Null or a project from outside the group matches
    // nothing and leaves the active project unchanged.
    if (candidate && std::static_pointer_cast<IOTAProject>(candidate) == project) active_ = candidate;
  }
}

void THostProjectGroup::AddProject(const std::shared_ptr<THostProject>& project) {
  projects_.push_back(project);
  // The project added last becomes the active one.
  active_ = project;
}

void THostProjectGroup::RemoveProject(const std::shared_ptr<THostProject>& project) {
  std::erase_if(projects_, [&](const auto& member) { return member.expired() || member.lock() == project; });
  // If the active project was removed or has died, the last one left takes over: with A, B and C
  // and B active, removing B activates C. Removing A would leave B active.
  if (active_.lock() == project || active_.expired()) {
    active_ = projects_.empty() ? std::weak_ptr<THostProject>() : projects_.back();
  }
}

}  // namespace qor::host
