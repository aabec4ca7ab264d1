/*
 * Keeps the registered controller and the two null objects in one shared struct, which the
 * accessors and the final release all go through. The null objects are built when first asked for.
 * The null controller answers with the shared null provider, whose validation aborts.
 */
#include "entityeditors/entitybar/EntityInsightAPI.h"

#include "platform/rtl/system/Exceptions.h"

namespace qor {

namespace {

struct TEntityInsightSlots {
  TEntityInsightProviderPtr nullProvider;
  TEntityInsightControllerPtr nullController;
  TEntityInsightControllerPtr controller;
};

// A function-local static is constructed at the first call, so the slots are ready however early a
// caller comes.
TEntityInsightSlots& Slots() {
  static TEntityInsightSlots slots;
  return slots;
}

}  // namespace

void TNullEntityInsightProvider::ValidateEntities(TEntityList&) { Abort(); }

TEntityInsightProviderPtr TNullEntityInsightController::GetActiveProvider() { return NullEntityInsightProvider(); }

TEntityInsightProviderPtr NullEntityInsightProvider() {
  TEntityInsightProviderPtr& slot = Slots().nullProvider;
  if (!slot) slot = std::make_shared<TNullEntityInsightProvider>();
  return slot;
}

TEntityInsightControllerPtr NullEntityInsightController() {
  TEntityInsightControllerPtr& slot = Slots().nullController;
  if (!slot) slot = std::make_shared<TNullEntityInsightController>();
  return slot;
}

TEntityInsightControllerPtr EntityInsightController() {
  if (Slots().controller) return Slots().controller;
  return NullEntityInsightController();
}

void SetEntityInsightController(TEntityInsightControllerPtr controller) { Slots().controller = std::move(controller); }

void DoneEntityInsightAPI() {
  // Only the references held here are dropped. A null object requested afterwards is built anew,
  // because its accessor finds the slot empty.
  TEntityInsightSlots& slots = Slots();
  slots.controller.reset();
  slots.nullController.reset();
  slots.nullProvider.reset();
}

}  // namespace qor
