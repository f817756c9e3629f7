#pragma once
// The drive setting (502): asks for the letter of the drive on which data
// files are looked for and written, and keeps it in DefaultDrive.

namespace korvelan {

// A, B, C, D or E (either case) becomes the default drive; any other key,
// or a click of either button, keeps it. The drive is not tested here: the
// file selector falls back to the current drive when it is not ready.
void DriveSetting();

}  // namespace korvelan
