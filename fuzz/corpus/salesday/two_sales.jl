零售客户qwerdesfd测试商品 - K001qwerdesfd25 元qwerdesfd1qwerdesfd25 元qwerdesfd

零售客户qwerdesfd测试商品 - K002qwerdesfd125 元qwerdesfd3qwerdesfd375 元qwerdesfd
