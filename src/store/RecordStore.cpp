// READ /work/main/CONTRIBUTING.md FIRST (team rules: git discipline, banned words, no outside implementations).
