#pragma once
// The geometry model's start-up steps, in order; run after the foundation's.

class TKStartupSequence;

void AddGeometryStartup(TKStartupSequence& sequence);
