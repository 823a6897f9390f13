#pragma once
// The soil database's start-up steps, in order.

class TKStartupSequence;

void AddDatabaseStartup(TKStartupSequence& sequence);
