// Placeholder until this subsystem's core lands.
