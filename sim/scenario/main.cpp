// Placeholder until the scenario runner is built.
int main() { return 0; }
