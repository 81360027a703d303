// What the engine made of the live forms once setup has them and their values: one trace line a
// form set (its pages, its controls and how their conditions came out) and one a variable that a
// driver's Config Access handed over. Written once a parse, for whoever reads the debug trace.
#pragma once

namespace vorn::engine {

// Traces the report unless it was written since the forms were last parsed.
void FormSetsReport();

}  // namespace vorn::engine
