// A deterministic product table for the benchmark: the same products, in the same order, on
// every run and machine, written through the real RecordStore. Texts are GBK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchProduct {
    std::string name;
    std::string itemNumber; // "K" + five digits, all different
    float price = 0;
    std::string unit;
    int32_t stock = 0;
    std::string remarks;
    int32_t bookmark = 0;   // as the store gave it
};

std::vector<BenchProduct> makeBenchProducts(int count);

// Writes the products as the only records of runDirectory's product table (the seed's samples
// are deleted and purged first), filling in each product's bookmark. False with a message on
// failure.
bool writeBenchTable(const std::string& runDirectory, std::vector<BenchProduct>& products, std::string& error);
