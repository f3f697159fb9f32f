
qwerdesfd测试商品 - K003qwerdesfd125 元qwerdesfdqwerdesfd0 元qwerdesfd
