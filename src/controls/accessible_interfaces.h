// What assistive technologies (screen readers) are told about the controls that Qt does not
// know: a picture button is a push button that can be pressed, the level gauge a progress bar
// with its value, an image view a picture with its size, the crop frame a slider whose value is
// where it stands, the colour list a combo box named for what it chooses.
#pragma once

namespace orvane::controls {

// Makes Qt describe PictureButton, LevelGauge, ImageView, CropFrame and ColorBox through the
// interfaces above. Runs once per program; each of these controls calls it when it is made.
void InstallAccessibleInterfaces();

}  // namespace orvane::controls
