// Start Screen shell settings: the pattern catalogue and the tile row count.
#include "app/form1.h"

namespace veltrane::app {

// The pattern catalogue and the tile rows join the start-up here.
void TForm1::StartUpPatterns() {}

void TForm1::StartUpRowCount() {}

}  // namespace veltrane::app
