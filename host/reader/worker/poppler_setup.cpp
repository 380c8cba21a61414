/*
 * Creates poppler's global parameters once per process and discards every poppler message.
 */
#include "poppler_setup.h"

#include <GlobalParams.h>

namespace qbhost::pd {
namespace {

void ignorePopplerMessage(ErrorCategory, Goffset, const char*) {}

}  // namespace

void ensurePopplerReady() { static GlobalParamsIniter params(ignorePopplerMessage); }

}  // namespace qbhost::pd
