-- Items to produce: why the blocked storage addresses are blocked, so that an item that asks for
-- one is refused with the reason; and the advance of the prepaid export order paid in full, so
-- that its items can be stored as the planner changes them. Run after demo_plant.sql.
INSERT INTO tavro_mat.motivo_bloqueio_endereco (id_motivo_bloqueio_endereco, descricao) VALUES
    (1, 'Inventário rotativo'), (2, 'Manutenção da estrutura');
INSERT INTO tavro_mat.historico_bloqueio_endereco (id_historico_bloqueio_endereco, id_endereco_almoxarifado,
       id_motivo_bloqueio_endereco, tipo, data, usuario, observacao)
SELECT row_number() OVER (ORDER BY e.id_endereco_almoxarifado), e.id_endereco_almoxarifado,
       1 + (e.id_endereco_almoxarifado % 2)::int, 'B', current_date - 2, 'supervisor', 'Bloqueio programado'
  FROM tavro_mat.endereco_almoxarifado e
 WHERE e.situacao = 'B';
UPDATE tavro_fin.ordem_pagamento_item SET valor_vinculado = 2000000 WHERE id_ordem_pagamento_item = 1;

-- The large order's items carry what a planner's store asks of an item (a priority of its own per
-- product, a language, a production lot, piece counts), so that they can be changed as any other.
UPDATE tavro_pcp.item_tabela_pcp i
   SET prioridade_producao = x.n, id_idioma = 1, id_parametro_lote = 1, qtd_minima_pecas = 1,
       qtd_maxima_pecas = 12, limite_minimo_peso = 18, limite_maximo_peso = 22,
       -- the line works in stages: the item is made at the last one
       id_processo = (SELECT lp.id_processo FROM tavro_pcp.linha_producao_processo lp
                       WHERE lp.id_linha_producao = x.id_linha_producao
                       ORDER BY lp.sequencia DESC, lp.id_processo LIMIT 1)
  FROM (SELECT y.id_item_tabela_pcp, t.id_linha_producao,
               row_number() OVER (PARTITION BY y.sequencial_produto ORDER BY y.id_item_tabela_pcp) AS n
          FROM tavro_pcp.item_tabela_pcp y
          JOIN tavro_pcp.tabela_pcp t ON t.id_tabela_pcp = y.id_tabela_pcp
         WHERE t.descricao = 'OP GRANDE') x
 WHERE x.id_item_tabela_pcp = i.id_item_tabela_pcp;

-- The deboning line controls slaughter lots, which rules out pallet labels; its products are not
-- moved grouped by lot (that asks for one), so that its items can be stored.
UPDATE tavro_ven.produto SET forma_movimentacao = NULL WHERE sequencial_linha = 1;

-- The identification label of both companies: product, description and packing figures on the
-- first line, the label register and today's date on the second.
INSERT INTO tavro_ven.layout_exp (id_layout_exp, codigo_empresa, descricao, ativo, tipo, prefixo, extensao, sql) VALUES
    (6, NULL, 'Etiqueta de Identificação', 1, 'E', 'IDE', 'txt',
     'select p.codigo_produto, p.descricao, p.peso_bruto, p.quantidade_caixa_pallet, p.registro_rotulo,
             current_date as data_impressao
        from tavro_ven.produto p
       where trim(p.codigo_produto) = trim(:codigo_produto)');
INSERT INTO tavro_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, descricao) VALUES
    (61, 6, 1, 'Produto'), (62, 6, 2, 'Registro');
INSERT INTO tavro_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, nome, ordem, tamanho, tipo, formato, conteudo, ativo) VALUES
    (601, 61, 'CODIGO', 1, 8, 'V', NULL, 'codigo_produto', 1),
    (602, 61, 'DESCRICAO', 2, 30, 'V', NULL, 'descricao', 1),
    (603, 61, 'PESO', 3, 10, 'V', '999G990D000', 'peso_bruto', 1),
    (604, 61, 'CX_PALLET', 4, 6, 'V', '9990', 'quantidade_caixa_pallet', 1),
    (605, 62, 'ROTULO', 1, 6, 'F', NULL, 'REG.: ', 1),
    (606, 62, 'REGISTRO', 2, 20, 'V', NULL, 'registro_rotulo', 1),
    (607, 62, 'DATA', 3, 10, 'V', 'DD/MM/YYYY', 'data_impressao', 1);
UPDATE tavro_pcp.parametros SET id_layout_exp = 6;

-- Every item's sale order sells the item's product, so that opening the item finds it there.
INSERT INTO tavro_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, tipo_unidade)
SELECT (SELECT coalesce(max(id_ordem_venda_item), 0) FROM tavro_ven.ordem_venda_item)
       + row_number() OVER (ORDER BY x.id_ordem_venda, x.sequencial_produto),
       x.id_ordem_venda, x.sequencial_produto, 1000, x.tipo_unidade
  FROM (SELECT coalesce(nullif(i.id_ordem_venda, 0), t.id_ordem_venda) AS id_ordem_venda, i.sequencial_produto,
               min(i.tipo_unidade_medida) AS tipo_unidade
          FROM tavro_pcp.item_tabela_pcp i
          JOIN tavro_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
         WHERE coalesce(nullif(i.id_ordem_venda, 0), t.id_ordem_venda) IS NOT NULL
           AND NOT EXISTS (SELECT 1 FROM tavro_ven.ordem_venda_item oi
                            WHERE oi.id_ordem_venda = coalesce(nullif(i.id_ordem_venda, 0), t.id_ordem_venda)
                              AND oi.sequencial_produto = i.sequencial_produto)
         GROUP BY 1, 2) x;
