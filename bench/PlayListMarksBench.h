#pragma once
// The playlist's watched marks in the playlist benchmark: lookups as painting asks for them,
// and marking many rows. False when a side gave wrong answers.
bool RunPlayListMarksBenches();
