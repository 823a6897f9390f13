#pragma once
// The soil data model's start-up steps (catalogue, soil models, global lists), in order.

class TKStartupSequence;

void AddSoilStartup(TKStartupSequence& sequence);
