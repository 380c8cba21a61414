// The fuzz targets' random source: every draw of libsodium (the data protection's keys and
// nonces, the temporary files' names) and of qpdf (the keys and vectors of an encrypted document
// it writes) comes from one fixed seed instead of the system, so that a run of the same inputs
// takes the same paths each time. Installed once by the fuzz support's PrepareProcess, before
// either library draws; ordinary builds keep the system's source.
#pragma once

namespace qbfuzz {

void UseSeededRandom();

}  // namespace qbfuzz
