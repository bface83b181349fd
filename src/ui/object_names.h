// The design's names of the windows' parts, which the parts carry as their object names: tests
// and scripts find a part by them (findChild), and a reader traces a part back to the design
// with them. The C++ names say what each part is for; the strings are the design's own and must
// not change. Parts of different windows may share a design name ("Image1", "Label1").
#pragma once

namespace orvane::ui::names {

// The main window.
inline constexpr char kMainWindow[] = "Form1";
inline constexpr char kBody[] = "Panel1";
inline constexpr char kSettingsSplitter[] = "Splitter1";
inline constexpr char kViewsArea[] = "Panel2";
inline constexpr char kViewsSplitter[] = "Splitter2";
inline constexpr char kStatusBar[] = "StatusBar1";
inline constexpr char kHeader[] = "Panel3";
inline constexpr char kHeaderPicture[] = "Image3";
inline constexpr char kMakerLabel[] = "Label6";
inline constexpr char kVersionLabel[] = "LabelVersion";
inline constexpr char kWebSiteButton[] = "BitGoHP";
inline constexpr char kSettingsArea[] = "Panel9";
inline constexpr char kSettingsScroll[] = "ScrollBox3";
inline constexpr char kGoButton[] = "PictureButtonGo";

// The source view.
inline constexpr char kSourcePane[] = "Panel4";
inline constexpr char kSourceTitle[] = "Panel6";
inline constexpr char kSourceScroll[] = "ScrollBox1";
inline constexpr char kSourceView[] = "Image1";
inline constexpr char kLoadButton[] = "PictureButtonLoad";
inline constexpr char kSourcePathLabel[] = "LabelSrcPath";
inline constexpr char kSourcePlaceholder[] = "Image5";
inline constexpr char kAutoOrientAction[] = "AutoOrient";
// Not of the design: where a side-cut or a box places the picture, over the source view.
inline constexpr char kCropFrame[] = "CropFrame";
inline constexpr char kFindSubjectAction[] = "FindSubject";

// The result view.
inline constexpr char kResultPane[] = "Panel5";
inline constexpr char kResultTitle[] = "Panel7";
inline constexpr char kResultScroll[] = "ScrollBox2";
inline constexpr char kResultView[] = "Image2";
inline constexpr char kSaveButton[] = "PictureButton2";
inline constexpr char kDragOutHandle[] = "Image4";
inline constexpr char kDraftViewTag[] = "Panel8";

// The resize settings.
inline constexpr char kSizeGroup[] = "GroupBox1";
inline constexpr char kSizeList[] = "ComboDestSize";
inline constexpr char kSizeToolButton[] = "SpeedShowSizeAdv";
inline constexpr char kWidthEdit[] = "SpinWidth";
inline constexpr char kSwapSizeLabel[] = "Label8";
inline constexpr char kHeightEdit[] = "SpinHeight";
inline constexpr char kResizeToLabel[] = "Label1";
inline constexpr char kSizeMode[] = "RadioGroupWidth";
inline constexpr char kBoxFill[] = "RadioGroupWidthOpt";
inline constexpr char kBoxColor[] = "ColorBoxWidth";
inline constexpr char kFilterGroup[] = "GroupBox2";
inline constexpr char kWarpCheck[] = "CheckBoxWarp";
inline constexpr char kWarpBoost[] = "SpeedWarpBoost";
inline constexpr char kWarpLevel[] = "TrackBarWarp";
inline constexpr char kWarpWeakLabel[] = "Label2";
inline constexpr char kWarpStrongLabel[] = "Label3";
inline constexpr char kSharpCheck[] = "CheckBoxSharp";
inline constexpr char kSharpLevel[] = "TrackBarSharp";
inline constexpr char kSharpWeakLabel[] = "Label4";
inline constexpr char kSharpStrongLabel[] = "Label5";
inline constexpr char kFilterPresets[] = "ListFilterPreset";
inline constexpr char kFilterLimit[] = "SpeedFilterLimit";
inline constexpr char kFilterMethod[] = "RadioGroupMethod";

// The result log.
inline constexpr char kResultLogBox[] = "GroupBox3";
inline constexpr char kResultLog[] = "ResultLog";
inline constexpr char kGauge[] = "MusicGauge1";
inline constexpr char kResultLogCorner[] = "Panel10";

// The Draft View popup.
inline constexpr char kDraftView[] = "PopImg";
inline constexpr char kDraftViewPicture[] = "Image1";

// The size tool.
inline constexpr char kSizeTool[] = "ResizeAdvDlg";
inline constexpr char kSizeToolTabs[] = "PageControl1";
inline constexpr char kZoomTab[] = "TabSheet1";
inline constexpr char kZoomSlider[] = "TrackBar1";
inline constexpr char kZoomText[] = "Edit1";
inline constexpr char kZoomPercentLabel[] = "Label1";
inline constexpr char kZoomActualSize[] = "Button2";
inline constexpr char kPixelTab[] = "TabSheet2";
inline constexpr char kPixelWidthLabel[] = "Label3";
inline constexpr char kPixelWidth[] = "SpinEdit1";
inline constexpr char kPixelWidthUnit[] = "Label2";
inline constexpr char kPixelHeightLabel[] = "Label4";
inline constexpr char kPixelHeight[] = "SpinEdit2";
inline constexpr char kPixelHeightUnit[] = "Label5";
inline constexpr char kPixelsActualSize[] = "Button3";
inline constexpr char kSizeToolClose[] = "Button1";

// What the shaped windows share: the frame that gives them their outline.
inline constexpr char kShapedFrame[] = "FormRgn1";

// The open dialog's preview.
inline constexpr char kOpenPreview[] = "Preview";

}  // namespace orvane::ui::names
