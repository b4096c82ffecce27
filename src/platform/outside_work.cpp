/*
 * Keeps the single installed OutsideWork; each set replaces it whole.
 */
#include "platform/outside_work.h"

namespace platform {
namespace {
OutsideWork installed;
}  // namespace

void setOutsideWork(OutsideWork work) { installed = work; }
const OutsideWork& outsideWork() { return installed; }

}  // namespace platform
