// A stream that counts what is written to it and keeps nothing: how far a reader went before it stopped.
#pragma once

#include "core/Streams.h"

namespace tessary::test {

using tessary::TCountingStream;

} // namespace tessary::test
