// What assistive technologies (screen readers) are told about the controls that Qt does not
// know: a picture button is a push button that can be pressed, the level gauge a progress bar
// with its value, an image view a picture with its size.
#pragma once

namespace orvane::controls {

// Makes Qt describe PictureButton, LevelGauge and ImageView through the interfaces above. Runs
// once per program; each of the three controls calls it when it is made.
void InstallAccessibleInterfaces();

}  // namespace orvane::controls
