// The dialogs of the instrumental resolution: the Caglioti parameters with
// the 2theta range of the FWHM curve, the resolution function in its HG/HL
// or FWHM/ETA form, the 2theta range of a tabulated function, the
// diffractometer presets and the U, V, W, Z of a diffractometer of one's own.
// Each builds its items at its first use and shows them again later, with
// the texts last entered. A field that does not read ends the dialog as a
// Cancel would (click_on_ok false); the values read before it stay.
#pragma once

namespace vantor {

// "Instrumental resolutions:": U, V, W, Z into the fitting procedure and
// my_U .. my_Z, and the limits.
void dialog_box_caglioti_params(float& tth_min, float& tth_max);
// "Instrumental resolution:": the six parameters into my_U .. my_Z and the
// limits; mode 1 labels HG/HL, -1 FWHM/ETA (the labels of the first use).
void dialog_box_irf_hg_hl(float& tth_min, float& tth_max, int mode);
// "Instrumental resolution:": the limits only.
void dialog_box_irf_ireso_4(float& tth_min, float& tth_max);
// "Select your diffractometer:": a preset's U, V, W, or one's own; the
// choice goes to my_diffracto of the current pattern.
void dialog_box_diffractometer();
// "Instrumental resolutions:": U, V, W, Z.
void dialog_box_u_v_w();

// The labels of the presets (1 to 8) and their U, V, W.
struct Diffractometer_Preset {
  const char* label;
  float u, v, w;
};
extern const Diffractometer_Preset diffractometer_presets[8];

}  // namespace vantor
