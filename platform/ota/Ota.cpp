// The destructors of the interfaces that declare one, defined once so that
// their type information and tables have one home; the desktop hooks.
#include "platform/ota/OtaDesigner.h"
#include "platform/ota/OtaDesktop.h"
#include "platform/ota/OtaEditor.h"
#include "platform/ota/OtaModules.h"
#include "platform/ota/OtaNative.h"
#include "platform/ota/OtaNotifiers.h"
#include "platform/ota/OtaServices.h"

namespace qor {

// A derived class's destructor calls its base's, so a destructor declared in a header and left out
// here fails at link time. Under the Itanium C++ ABI a class's table is emitted where its first
// virtual function that is neither inline nor pure is defined; for IOTAEditReader that is this
// destructor, as its other functions are pure.
IOTANotifier::~IOTANotifier() = default;
IOTAEditor::~IOTAEditor() = default;
IOTAComponent::~IOTAComponent() = default;
IOTAModule::~IOTAModule() = default;
IOTABuildConfiguration::~IOTABuildConfiguration() = default;
IOTAProjectOptions::~IOTAProjectOptions() = default;
IOTAModuleInfo::~IOTAModuleInfo() = default;
IOTAEditReader::~IOTAEditReader() = default;
IOTAEditWriter::~IOTAEditWriter() = default;
IOTABufferOptions::~IOTABufferOptions() = default;
IOTAEditBlock::~IOTAEditBlock() = default;
IOTAEditPosition::~IOTAEditPosition() = default;
IOTAEditView::~IOTAEditView() = default;
IOTAEditActions::~IOTAEditActions() = default;
IOTAElideActions::~IOTAElideActions() = default;
IOTAEditViewActions::~IOTAEditViewActions() = default;
IOTAService::~IOTAService() = default;
IBorlandIDEServices::~IBorlandIDEServices() = default;
IOTAEnvironmentOptions::~IOTAEnvironmentOptions() = default;
IOTAEditBufferIterator::~IOTAEditBufferIterator() = default;
IOTAMessageGroup::~IOTAMessageGroup() = default;
IOTAKeyContext::~IOTAKeyContext() = default;
IOTAKeyBindingServices::~IOTAKeyBindingServices() = default;
IOTAKeyboardBinding::~IOTAKeyboardBinding() = default;
INTAServices::~INTAServices() = default;
IDesigner::~IDesigner() = default;

// Built on the first call, which the language makes thread-safe, and then the same object for
// every caller. The slots start empty, and calling an empty std::function throws
// std::bad_function_call, so test a slot before using it.
TDesktopHooks& DesktopHooks() {
  static TDesktopHooks hooks;
  return hooks;
}

}  // namespace qor
