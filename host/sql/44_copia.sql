-- Copy of orders: the products a copy leaves out, asked by the copy dialog
-- before it copies and applied by pkg_tabela_pcp.copiar_ordem_producao.

-- Products of an order's items outside the yield rules: a product is copied
-- only when its material is a product ('P'), its sales line is of a production
-- origin, it is an item of the order's sales order (when there is one) and,
-- with yield control on, its group belongs to a family that is the order's
-- (unless the product may go under several families). Only orders of origin
-- 'P' are held to these rules.
CREATE FUNCTION pkg_tabela_pcp.produtos_fora_rendimento(p_id_tabela_pcp numeric)
RETURNS TABLE (sequencial_produto numeric, codigo_produto text, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT p.sequencial_produto, p.codigo_produto::text, p.descricao
      FROM tavro_pcp.tabela_pcp o
      JOIN tavro_pcp.item_tabela_pcp i ON i.id_tabela_pcp = o.id_tabela_pcp
      JOIN tavro_ven.produto p ON p.sequencial_produto = i.sequencial_produto
      LEFT JOIN tavro_pcp.familia f ON f.id_familia = o.id_familia
     WHERE o.id_tabela_pcp = p_id_tabela_pcp
       AND o.origem = 'P'
       AND NOT (EXISTS (SELECT 1 FROM tavro_mat.material m
                         WHERE m.codigo_material = p.codigo_material AND m.tipo_material = 'P')
                AND EXISTS (SELECT 1 FROM tavro_ven.linha l
                             WHERE l.sequencial_linha = p.sequencial_linha
                               AND l.origem IN ('P', 'M', 'E', 'I', 'T'))
                AND (coalesce(o.id_ordem_venda, 0) = 0
                     OR EXISTS (SELECT 1 FROM tavro_ven.ordem_venda_item v
                                 WHERE v.id_ordem_venda = o.id_ordem_venda
                                   AND v.sequencial_produto = p.sequencial_produto))
                AND (coalesce((SELECT c.utiliza_rendimento FROM tavro.config_tavro c), 0) <> 1
                     OR EXISTS (SELECT 1 FROM tavro_pcp.grupo g
                                  JOIN tavro_pcp.familia gf ON gf.id_familia = g.id_familia
                                 WHERE g.id_grupo = p.id_grupo
                                   AND (f.codigo_familia IS NULL
                                        OR gf.codigo_familia = f.codigo_familia
                                        OR coalesce(p.pertence_varias_familias, 0) = 1))))
$$;

-- Products on more than one item of the given orders taken together, by code.
CREATE FUNCTION pkg_tabela_pcp.produtos_repetidos(p_ids numeric[])
RETURNS TABLE (sequencial_produto numeric, codigo_produto text, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT p.sequencial_produto, p.codigo_produto::text, p.descricao
      FROM tavro_pcp.item_tabela_pcp i
      JOIN tavro_ven.produto p ON p.sequencial_produto = i.sequencial_produto
     WHERE i.id_tabela_pcp = ANY (p_ids)
     GROUP BY p.sequencial_produto, p.codigo_produto, p.descricao
    HAVING count(*) > 1
     ORDER BY p.codigo_produto, p.sequencial_produto
$$;
